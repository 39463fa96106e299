// The family E builders as a data model build runs them: which rules each
// hands over for which product, model and driver, in which tracing
// contexts, and what the recorded builder contexts name.

#include "modellib/deviceinterface/rules/familyE/tests/halvorine_test_support.h"

#include <map>

#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "toolbox/core/KovraException.h"

using namespace halvtest;
using namespace HalvorineRules;

namespace {

// The builder context under a rule: the innermost context with a function name.
const BasicConstraintExecutionContext* BuilderContext()
{
    const ConstraintExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
    for (size_t i = stack.GetSize(); i-- > 0;) {
        const auto* basic = dynamic_cast<const BasicConstraintExecutionContext*>(&stack.GetAt(i));
        if (basic && !basic->GetFunction().IsEmpty())
            return basic;
    }
    return nullptr;
}

// Records, besides each rule, the line its builder context names.
class LineRecorder : public RuleSets::RecordingIntegrator {
public:
    std::vector<unsigned> lines;
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        const BasicConstraintExecutionContext* context = BuilderContext();
        lines.push_back(context ? context->GetLine() : 0);
        RecordingIntegrator::AddConstraintDefinition(definition);
    }
};

struct FixedBuilder {
    Builder builder;
    const char* name;
    unsigned line;   // 0: the builder's own source line
    unsigned rules;
};

// The builders that make no product, model or driver test.
const FixedBuilder kFixedBuilders[] = {
    {AddHJLGConstraintsFinishing, "AddHJLGConstraintsFinishing", 991, 6},
    {AddHJLGConstraintsTray, "AddHJLGConstraintsTray", 1609, 7},
    {AddHJLGConstraintsOutputDestination, "AddHJLGConstraintsOutputDestination", 2093, 6},
    {AddHJLKConstraintsInstallableOpt, "AddHJLKConstraintsInstallableOpt", 1213, 8},
    {AddHJLKConstraintsOutputDestination, "AddHJLKConstraintsOutputDestination", 1906, 17},
    {AddHJLKConstraintsTray, "AddHJLKConstraintsTray", 3561, 11},
    {AddPO04ConstraintsFinishing, "AddPO04ConstraintsFinishing", 1101, 6},
    {AddPO04ConstraintsInstallableOpt, "AddPO04ConstraintsInstallableOpt", 1408, 4},
    {AddPO04ConstraintsTray, "AddPO04ConstraintsTray", 1740, 8},
    {AddPO04ConstraintsOutputDestination, "AddPO04ConstraintsOutputDestination", 2172, 24},
    {AddHWYMConstraintsTray, "AddHWYMConstraintsTray", 0, 10},
    {AddHWYMConstraintsInstallableOpt, "AddHWYMConstraintsInstallableOpt", 0, 3},
    {AddHWYMConstraintsFinishing, "AddHWYMConstraintsFinishing", 0, 34},
    {AddHWYMConstraintsOutputDestination, "AddHWYMConstraintsOutputDestination", 0, 18},
    {AddSIWWConstraintsInstallableOpt, "AddSIWWConstraintsInstallableOpt", 1300, 14},
    {AddSIWWConstraintsFinishing, "AddSIWWConstraintsFinishing", 5133, 4},
    {AddHOQDConstraintsInstallableOpt, "AddHOQDConstraintsInstallableOpt", 4429, 3},
    {AddHOQDConstraintsTray, "AddHOQDConstraintsTray", 5055, 3},
    {AddHOQDConstraintsFinishing, "AddHOQDConstraintsFinishing", 4529, 14},
    {AddHOQDConstraintsOutputDestination, "AddHOQDConstraintsOutputDestination", 4816, 13},
    {AddHBSAConstraintsInstallableOpt, "AddHBSAConstraintsInstallableOpt", 4468, 5},
    {AddHBSAConstraintsTray, "AddHBSAConstraintsTray", 5468, 9},
    {AddHBSAConstraintsFinishing, "AddHBSAConstraintsFinishing", 5206, 13},
    {AddHFQFConstraintsTray, "AddHFQFConstraintsTray", 4267, 7},
};

class HalvorineBuilders : public HalvorineBuilderTest {
protected:
    // Runs the builders into a recorder of lines instead of the plain one.
    LineRecorder& RunWithLines(const TestPrinter& p, std::vector<Builder> builders)
    {
        lineRecorder = std::make_unique<LineRecorder>();
        Run(p, {}, [&, p, builders](SourceDataIntegratorInterfaces& integrator) {
            RuleSets::CommonRuleInputs inputs;
            inputs.productData = product.get();
            inputs.driverPdlFlags = p.driverFlags;
            inputs.interfaces = &integrator;
            inputs.capabilities = &integrator.GetCapabilitiesIntegrator();
            baseDepth = StackDepth();
            for (Builder builder : builders)
                builder(*lineRecorder, inputs);
        });
        return *lineRecorder;
    }
    std::unique_ptr<LineRecorder> lineRecorder;
};

// Every product builder hands over its whole table in order, whatever the
// product, inside its own builder context (31502, its name, its line); the
// nested contexts of each rule are the golden file's.
TEST_F(HalvorineBuilders, ProductBuildersHandOverTheirTablesInTheirContexts)
{
    std::vector<Builder> all;
    for (const FixedBuilder& b : kFixedBuilders)
        all.push_back(b.builder);
    // A product of none of these builders: they make no product test.
    LineRecorder& r = RunWithLines({"ZZZZ"}, all);
    std::map<std::string, const FixedBuilder*> byName;
    for (const FixedBuilder& b : kFixedBuilders) {
        EXPECT_EQ(Rules(r, b.name), Span(1, b.rules)) << b.name;
        byName[std::string("DeviceInterface::") + b.name] = &b;
    }
    std::string depths;
    std::string last;
    for (size_t i = 0; i < r.Entries().size(); ++i) {
        const auto& e = r.Entries()[i];
        const FixedBuilder* b = byName.at(e.builder);
        EXPECT_EQ(e.contextMethod, e.builder);
        EXPECT_EQ(e.contextId, CECIE_ADD_DI_HALV_CONSTRAINTS) << e.builder << " rule " << e.rule;
        if (b->line != 0) {
            EXPECT_EQ(r.lines[i], b->line) << e.builder;
        }
        if (e.builder != last)
            depths += (last.empty() ? "" : "\n") + e.builder.substr(17) + ":";
        last = e.builder;
        // Rule number @ nested contexts around it (0: the builder context alone).
        depths += " " + std::to_string(e.rule) + "@" + std::to_string(e.contextDepth - baseDepth - 1);
    }
    ExpectGolden(depths + "\n", "halvorine_builder_contexts.golden");
}

// The advanced rules by product id (the edge-case table); every product
// gets rule 30.
TEST_F(HalvorineBuilders, AdvancedRulesByProduct)
{
    const std::vector<unsigned> common = Cat({Span(1, 7), Span(23, 28), {30}});
    const struct {
        const char* id;
        std::vector<unsigned> rules;
    } cases[] = {
        {"HJLK", Cat({Span(1, 11), Span(23, 28), {30}})},
        {"HGYB", Cat({Span(1, 7), Span(12, 21), Span(23, 28), {30}})},
        {"HNQA", Cat({Span(1, 7), Span(22, 28), {30}})},
        {"HGEF", Cat({Span(1, 7), Span(22, 28), {30}})},
        {"HFQF", Cat({Span(1, 7), Span(23, 29), {30}})},
        {"HNYK", Cat({Span(1, 7), Span(23, 29), {30}})},
        {"HWYM", common},
        {"PO04", common},
        {"hjlk", common},
    };
    for (const auto& c : cases) {
        auto& r = Run({c.id}, {AddHalvorineControllerConstraintsAdvanced});
        EXPECT_EQ(Rules(r, "AddHalvorineControllerConstraintsAdvanced"), c.rules) << c.id;
    }
    // HGYB's contexts: [12 [13] [[14-17] [18-21]]].
    auto& r = Run({"HGYB"}, {AddHalvorineControllerConstraintsAdvanced});
    std::vector<size_t> depths;
    for (const auto& e : r.Entries())
        depths.push_back(e.contextDepth - baseDepth - 1);
    EXPECT_EQ(depths, (std::vector<size_t>{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 0}));
}

// Rules 1 to 4 follow the driver's language bits, 5 is always there, 6 to 9
// go by the product id.
TEST_F(HalvorineBuilders, ResolutionRulesByDriverAndProduct)
{
    const uint64_t pcl5 = 0x80, pclxl = 0x40, ps = 0x200, xps = 0x400;
    const struct {
        const char* id;
        uint64_t flags;
        std::vector<unsigned> rules;
    } cases[] = {
        {"PO04", pcl5 | pclxl | ps, {1, 2, 3, 4, 5, 9}},
        {"PO04", ps, {3, 4, 5, 9}},
        {"po04", ps, {3, 5}},
        {"HBSA", ps, {3, 5, 7}},
        {"HJLG", pcl5, {1, 5, 6}},
        {"JLGH", 0, {5, 6}},
        {"HWYM", pclxl, {2, 5, 6}},
        {"HAKV", xps, {5, 7}},
        {"HOQD", 0, {5, 7}},
        {"HNQA", pcl5, {1, 5, 8}},
        {"HJLK", xps, {5}},
    };
    for (const auto& c : cases) {
        auto& r = Run({c.id, "Test Model", c.flags}, {AddHalvorineControllerConstraintsResolution});
        EXPECT_EQ(Rules(r, "AddHalvorineControllerConstraintsResolution"), c.rules) << c.id << " " << c.flags;
    }
    // PO04 with PostScript: [3 [[4]]], then [5] and [[9]] beside it... rule 9 in a context of its own.
    auto& r = Run({"PO04", "Test Model", ps}, {AddHalvorineControllerConstraintsResolution});
    std::vector<size_t> depths;
    for (const auto& e : r.Entries())
        depths.push_back(e.contextDepth - baseDepth - 1);
    EXPECT_EQ(depths, (std::vector<size_t>{1, 3, 1, 1}));
}

// Rule 42 for two models of HJLK alone, by exact name.
TEST_F(HalvorineBuilders, HjlkFinishingAddsOneRuleForTwoModels)
{
    const struct {
        const char* model;
        unsigned last;
    } cases[] = {
        {"Kovra Pendrovane 3002", 42},
        {"Kovra Pendrovane 3080", 42},
        {"kovra pendrovane 3002", 41},
        {"Kovra Pendrovane 3003", 41},
    };
    for (const auto& c : cases) {
        auto& r = Run({"HJLK", c.model}, {AddHJLKConstraintsFinishing});
        EXPECT_EQ(Rules(r, "AddHJLKConstraintsFinishing"), Span(1, c.last)) << c.model;
    }
}

// The shared colour rules come first, inside the builder's own context, then
// the family's 40.
TEST_F(HalvorineBuilders, ColourOptionsFollowTheSharedColourRules)
{
    auto& r = Run({"HWYM"}, {AddHalvorineColorOptionsConstraints});
    const std::string own = "DeviceInterface::AddHalvorineColorOptionsConstraints";
    EXPECT_EQ(r.RuleNumbers(own), Span(1, 40));
    size_t first = r.Entries().size();
    for (size_t i = 0; i < r.Entries().size(); ++i) {
        if (r.Entries()[i].builder == own) {
            first = std::min(first, i);
        } else {
            EXPECT_LT(i, first) << "shared rule after the family's: " << r.Entries()[i].builder;
            EXPECT_NE(r.Entries()[i].builder.find("AddNewColorUIConstraints"), std::string::npos);
            EXPECT_GT(r.Entries()[i].contextDepth, baseDepth + 1);
        }
    }
    EXPECT_GT(first, 0u);
}

// HNQA with a PCL driver gets the rule that fixes the print quality to
// standard twice: rule 22 of the advanced set and rule 8 of the resolution
// set, as two definitions of equal content.
TEST_F(HalvorineBuilders, HnqaGetsThePclPrintQualityRuleTwice)
{
    auto& r = Run({"HNQA", "Test Model", 0x80},
                  {AddHalvorineControllerConstraintsAdvanced, AddHalvorineControllerConstraintsResolution});
    const RuleSets::RecordingIntegrator::Entry* advanced = nullptr;
    const RuleSets::RecordingIntegrator::Entry* resolution = nullptr;
    for (const auto& e : r.Entries()) {
        if (e.builder == "DeviceInterface::AddHalvorineControllerConstraintsAdvanced" && e.rule == 22)
            advanced = &e;
        if (e.builder == "DeviceInterface::AddHalvorineControllerConstraintsResolution" && e.rule == 8)
            resolution = &e;
    }
    ASSERT_TRUE(advanced && resolution);
    EXPECT_NE(advanced->definition->GetConstraintDefinitionId(), resolution->definition->GetConstraintDefinitionId());
    const auto body = [](const RuleSets::RecordingIntegrator::Entry& e) {
        const std::string line = RuleSets::RecordingIntegrator::DumpLine(1, e);
        return line.substr(line.find(": when "));
    };
    EXPECT_EQ(body(*advanced), body(*resolution));
    EXPECT_NE(body(*advanced).find("print-quality-level"), std::string::npos);
    EXPECT_NE(body(*advanced).find("DBE_DISABLE_CONTROLS_AND_HIDE"), std::string::npos);
}

// An integrator that fails on a given rule.
class FailingIntegrator : public RuleSets::RecordingIntegrator {
public:
    explicit FailingIntegrator(size_t failAt) : m_failAt(failAt) {}
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        if (Entries().size() + 1 == m_failAt)
            KOVRA_THROW(ExceptionOutOfMemory, u"");
        RecordingIntegrator::AddConstraintDefinition(definition);
    }

private:
    size_t m_failAt;
};

// A failure three contexts deep (PO04 tray rule 4) pops every context the
// builder opened and keeps the rules handed over before it.
TEST_F(HalvorineBuilders, FailureInsideNestedContextsKeepsEarlierRulesAndTheStack)
{
    FailingIntegrator failing(4);
    Run({"PO04"}, {}, [&](SourceDataIntegratorInterfaces& integrator) {
        RuleSets::CommonRuleInputs inputs;
        inputs.interfaces = &integrator;
        const size_t before = StackDepth();
        EXPECT_THROW(AddPO04ConstraintsTray(failing, inputs), ExceptionOutOfMemory);
        EXPECT_EQ(StackDepth(), before);
        // Without interfaces a builder that needs a handler says so.
        EXPECT_THROW(AddHFQFConstraintsTray(failing, RuleSets::CommonRuleInputs{}),
                     ExceptionInvalidArgumentNullPointer);
        EXPECT_EQ(StackDepth(), before);
    });
    EXPECT_EQ(failing.RuleNumbers("DeviceInterface::AddPO04ConstraintsTray"), (std::vector<unsigned>{1, 2, 3}));
}

} // namespace
