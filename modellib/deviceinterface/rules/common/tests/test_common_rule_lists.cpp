// Which rules each common builder hands over for which printer: one table of
// printers (product id, model, family, map entries, driver language bits,
// capabilities, no product data) run through every builder into the
// recording integrator; the lists of rule numbers are a golden file reviewed
// against the rule sets' own per-product tables. The counts the rule sets
// state are checked by name as well.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace DataModelIds;
using namespace RuleSets;
using namespace commonrules_test;
using sat::Path;

namespace {


// "1-6 8 10-62 (61)"
std::string Ranges(const std::vector<unsigned>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        text += (text.empty() ? "" : " ") + std::to_string(numbers[i]);
        if (j > i)
            text += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return (text.empty() ? std::string("none") : text) + " (" + std::to_string(numbers.size()) + ")";
}

enum Caps : unsigned {
    kNoCaps = 0,
    kMediaMembers = 1,      // media-col supports media-color, media-weight-metric, media-type
    kClientDefaults = 2,    // ... and so does client-default-attributes-col / media-col
    kCustomBanner = 4,      // kdrv-job-identification offers custom-banner-sheet
    kRgbTextRequired = 8,   // the job's required features list undefined-source-rgb-text
};

void SetCaps(ICapabilitiesIntegrator& caps, unsigned which)
{
    const std::vector<FeatureId> members{FeatureId(FEATURE_MEDIA_COLOR), FeatureId(static_cast<tagFeatureEnum>(179)),
                                         FeatureId(FEATURE_MEDIA_TYPE)};
    if (which & kMediaMembers)
        caps.AddListOfFeaturesSupportedCapability(Path({210}), members, true);
    if (which & kClientDefaults) {
        caps.AddListOfFeaturesSupportedCapability(Path({753}), FeatureId(FEATURE_MEDIA_COL), true);
        caps.AddListOfFeaturesSupportedCapability(Path({753, 210}), members, true);
    }
    if (which & kCustomBanner)
        sat::Options(caps, Path({931}), {10340, 10343});
    if (which & kRgbTextRequired)
        caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), FeatureId(FEATURE_UNDEFINED_SOURCE_RGB_TEXT),
                                                 true);
}

struct Printer {
    const char* label;
    const char* model;   // null: no product data
    const char* lines;   // map lines after the model line
    uint64_t pdl;
    unsigned caps;
};

const Printer kPrinters[] = {
    {"no product data", nullptr, "", 0, kNoCaps},
    {"zandrel PostScript, AUTO, KCPT 0.9", "Tuvrel 1", "CONTROLLERFAMILY: R\nFAMPATH: XYZ1\nKCPT_SUPPORT: 0.9\nAUTO: auto.xml\n",
     kDriverPdlPostScript, kMediaMembers},
    {"vonta XPS RZKE, KBDS, KCPT 0,95", "Vonta 1",
     "CONTROLLERFAMILY: J\nFAMPATH: RZKE\nKCPT_SUPPORT: 0,95\nKBDS_SUPPORT: 0\n", kDriverPdlXps,
     kMediaMembers | kClientDefaults | kCustomBanner},
    {"halvorine XPS HJLG (full set)", "Halvorine 1", "CONTROLLERFAMILY: Y\nFAMPATH: HJLG\nKCPT_SUPPORT: 0.89\n",
     kDriverPdlXps, kNoCaps},
    {"halvorine XPS HBSA (half set, no lightness)", "Halvorine 2", "CONTROLLERFAMILY: Y\nFAMPATH: HBSA\n", kDriverPdlXps,
     kNoCaps},
    {"unknown family code, XPS", "Other 1", "CONTROLLERFAMILY: Q\nFAMPATH: ABCD\n", kDriverPdlXps, kNoCaps},
    {"lumtar XPS", "Lumtar 1", "CONTROLLERFAMILY: O\nFAMPATH: RSKL\nKCPT_SUPPORT: 1\n", kDriverPdlXps, kNoCaps},
    {"wintrell XPS HGYB", "Wintrell 1", "CONTROLLERFAMILY: N\nFAMPATH: HGYB\n", kDriverPdlXps, kNoCaps},
    {"no family entry, XPS, id rzke", "Plain 1", "FAMPATH: rzke\n", kDriverPdlXps, kNoCaps},
    {"universal", "Universal 1", "FAMPATH: UNIV\n", 0, kNoCaps},
    {"universal in lower case", "Universal 2", "FAMPATH: univ\n", 0, kNoCaps},
    {"FGQE", "Colour 2", "FAMPATH: FGQE\n", 0, kNoCaps},
    {"vonta RVEB, listed model", "Dwen Kovra Haldrenova-IV T0030 for Japan", "CONTROLLERFAMILY: J\nFAMPATH: RVEB\n", 0,
     kNoCaps},
    {"vonta RVEB, listed model in other case", "dwen kovra haldrenova-iv t0030 for japan",
     "CONTROLLERFAMILY: J\nFAMPATH: RVEB\n", 0, kNoCaps},
    {"vonta RKLL, listed model", "Dwen Kovra Haldrenova-IV T9920", "CONTROLLERFAMILY: J\nFAMPATH: RKLL\n", 0, kNoCaps},
    {"vonta unlisted id", "Vonta 2", "CONTROLLERFAMILY: J\nFAMPATH: QQQQ\n", 0, kNoCaps},
    {"wintrell RVLN", "Wintrell 2", "CONTROLLERFAMILY: N\nFAMPATH: RVLN\n", 0, kNoCaps},
    // "AUTO" is found inside an earlier entry's name: the gate holds.
    {"earlier entry containing AUTO", "Auto 1", "AUTOFEED: on\nFAMPATH: 5244\n", 0, kNoCaps},
    {"no KBDS entry", "Kbds 1", "FAMPATH: PTLK\nKBDS: 1\n", 0, kNoCaps},
};

using Builder = void (*)(IConstraintsIntegratorMkII&, const CommonRuleInputs&);
const struct {
    const char* method;
    Builder build;
} kBuilders[] = {
    {"DeviceInterface::AddCommonConstraints1", &CommonRules::AddCommonConstraints1},
    {"DeviceInterface::AddCommonConstraints2", &CommonRules::AddCommonConstraints2},
    {"DeviceInterface::AddCommonConstraints3", &CommonRules::AddCommonConstraints3},
    {"DeviceInterface::AddCommonKCPTConstraints", &CommonRules::AddCommonKCPTConstraints},
    {"DeviceInterface::AddJobTicketConstraints", &CommonRules::AddJobTicketConstraints},
    {"DeviceInterface::AddUniversalConstraints", &CommonRules::AddUniversalConstraints},
    {"DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional",
     &CommonRules::AddEnvelopeSizeTypeConstraintsBidirectional},
    {"DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability",
     &CommonRules::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability},
    {"DeviceInterface::AddNewColorUIConstraints", &CommonRules::AddNewColorUIConstraints},
};

// The builders whose rules a run records, in the order of the golden file.
const char* const kRecordedBuilders[] = {
    "DeviceInterface::AddCollationFeatureSyncConstraints",
    "DeviceInterface::AddCommonConstraints1",
    "DeviceInterface::AddCommonConstraints2",
    "DeviceInterface::AddXpsDriverConstraints",
    "DeviceInterface::AddCommonConstraints3",
    "DeviceInterface::AddCommonKCPTConstraints",
    "DeviceInterface::AddJobTicketConstraints",
    "DeviceInterface::AddUniversalConstraints",
    "DeviceInterface::AddEnvelopeSizeTypeConstraintsBidirectional",
    "DeviceInterface::AddEnvelopeSizeTypeConstraintsUnidirectionalUsability",
    "DeviceInterface::AddNewColorUIConstraints1",
    "DeviceInterface::AddNewColorUIConstraints2",
    "DeviceInterface::AddNewColorUIConstraints3",
    "DeviceInterface::AddNewColorUIConstraints4",
    "DeviceInterface::AddNewColorUIConstraints5",
    "DeviceInterface::AddNewColorUIConstraints6",
};

class CommonRuleLists : public RulesFixture {
protected:
    // Runs every builder for the printer; the recorder keeps the rules.
    void RunAll(const Printer& printer, RecordingIntegrator& recorder)
    {
        ProductData product;
        if (printer.model)
            LoadProduct(product, printer.model, printer.lines);
        Run(printer.model ? &product : nullptr, printer.pdl, [&](ICapabilitiesIntegrator& caps) { SetCaps(caps, printer.caps); },
            [&](CommonRuleInputs& inputs) {
                for (const auto& builder : kBuilders)
                    builder.build(recorder, inputs);
            });
    }
};

TEST_F(CommonRuleLists, EveryPrinterGetsTheRulesOfItsProduct)
{
    std::string golden;
    for (const Printer& printer : kPrinters) {
        SCOPED_TRACE(printer.label);
        RecordingIntegrator recorder;
        RunAll(printer, recorder);
        golden += std::string("== ") + printer.label + "\n";
        for (const char* builder : kRecordedBuilders)
            golden += std::string(builder).substr(17) + ": " + Ranges(recorder.RuleNumbers(builder)) + "\n";
        // Every rule came from a frame, in strictly rising definition order.
        uint32_t previous = 0;
        for (const auto& entry : recorder.Entries()) {
            EXPECT_NE(entry.builder, "?");
            EXPECT_GT(entry.definition->GetConstraintDefinitionId(), previous);
            previous = entry.definition->GetConstraintDefinitionId();
        }
    }
    ExpectGolden(golden, "common_rule_lists.golden");
}

// The counts the rule sets state, by printer.
TEST_F(CommonRuleLists, CountsTheRuleSetsState)
{
    const struct {
        size_t printer;
        const char* builder;
        size_t count;
    } cases[] = {
        // Common set 1: 62 of its own (61 without rule 7) after the six collation rules.
        {0, "DeviceInterface::AddCommonConstraints1", 61},
        {1, "DeviceInterface::AddCommonConstraints1", 62},
        {3, "DeviceInterface::AddCommonConstraints1", 61},
        {5, "DeviceInterface::AddCommonConstraints1", 61},  // an unknown code reads as halvorine
        {8, "DeviceInterface::AddCommonConstraints1", 62},  // no family entry reads as unspecified
        // Common set 3: 14, 13 for RZKE and RSKL (exact case).
        {0, "DeviceInterface::AddCommonConstraints3", 14},
        {2, "DeviceInterface::AddCommonConstraints3", 13},
        {6, "DeviceInterface::AddCommonConstraints3", 13},
        {8, "DeviceInterface::AddCommonConstraints3", 14},
        // KCPT: 0.9 and "0,95" and 1 pass; 0.89, absent and empty do not.
        {1, "DeviceInterface::AddCommonKCPTConstraints", 41},
        {2, "DeviceInterface::AddCommonKCPTConstraints", 41},
        {6, "DeviceInterface::AddCommonKCPTConstraints", 41},
        {3, "DeviceInterface::AddCommonKCPTConstraints", 0},
        {5, "DeviceInterface::AddCommonKCPTConstraints", 0},
        {0, "DeviceInterface::AddCommonKCPTConstraints", 0},
        {4, "DeviceInterface::AddCommonKCPTConstraints", 0},
        // Job ticket: 40 with the media members, 37 when the client defaults have them too.
        {1, "DeviceInterface::AddJobTicketConstraints", 40},
        {2, "DeviceInterface::AddJobTicketConstraints", 37},
        {0, "DeviceInterface::AddJobTicketConstraints", 37},
        // XPS driver rules by family and id.
        {2, "DeviceInterface::AddXpsDriverConstraints", 51},
        {3, "DeviceInterface::AddXpsDriverConstraints", 52},
        {4, "DeviceInterface::AddXpsDriverConstraints", 20},
        {5, "DeviceInterface::AddXpsDriverConstraints", 22},
        {6, "DeviceInterface::AddXpsDriverConstraints", 0},
        {7, "DeviceInterface::AddXpsDriverConstraints", 49},
        {8, "DeviceInterface::AddXpsDriverConstraints", 50},
        {0, "DeviceInterface::AddXpsDriverConstraints", 0},
        // Colour set 1: 34 for a PostScript zandrel or halvorine driver, else 30.
        {1, "DeviceInterface::AddNewColorUIConstraints1", 34},
        {0, "DeviceInterface::AddNewColorUIConstraints1", 30},
        {3, "DeviceInterface::AddNewColorUIConstraints1", 30},
        // Universal: UNIV only, case counts.
        {9, "DeviceInterface::AddUniversalConstraints", 2},
        {10, "DeviceInterface::AddUniversalConstraints", 0},
        // Colour set 5 with the FGQE pair, set 6 not run.
        {11, "DeviceInterface::AddNewColorUIConstraints5", 38},
        {11, "DeviceInterface::AddNewColorUIConstraints6", 0},
        {0, "DeviceInterface::AddNewColorUIConstraints5", 38},
    };
    std::map<size_t, RecordingIntegrator> runs;
    for (const auto& c : cases) {
        if (!runs.count(c.printer))
            RunAll(kPrinters[c.printer], runs[c.printer]);
        EXPECT_EQ(runs[c.printer].Count(c.builder), c.count) << kPrinters[c.printer].label << ": " << c.builder;
    }
    // Common set 1 hands over the collation rules first.
    const auto& first = runs[1].Entries();
    ASSERT_GE(first.size(), 7u);
    EXPECT_EQ(first[0].builder, "DeviceInterface::AddCollationFeatureSyncConstraints");
    EXPECT_EQ(first[6].builder, "DeviceInterface::AddCommonConstraints1");
}

// Frames: each builder with a context of its own is named on the stack for
// its rules; common set 3 and the XPS rules run in their caller's context.
TEST_F(CommonRuleLists, RulesCarryTheirBuildersContexts)
{
    RecordingIntegrator recorder;
    const size_t before = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    RunAll(kPrinters[2], recorder);
    EXPECT_EQ(UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize(), before);
    for (const auto& entry : recorder.Entries()) {
        if (entry.builder == "DeviceInterface::AddCommonConstraints3")
            EXPECT_EQ(entry.contextMethod, "") << entry.rule;
        else if (entry.builder == "DeviceInterface::AddXpsDriverConstraints")
            EXPECT_EQ(entry.contextMethod, "DeviceInterface::AddCommonConstraints2") << entry.rule;
        else
            EXPECT_EQ(entry.contextMethod, entry.builder) << entry.rule;
        // Common set 3's nested contexts carry whatever is open: nothing here.
        EXPECT_EQ(entry.contextId, entry.builder == "DeviceInterface::AddCommonConstraints3"
                                       ? CECIE_NOT_SPECIFIED
                                       : CECIE_ADD_DI_COMMON_CONSTRAINTS);
    }
}

} // namespace

namespace {

// The colour dispatch runs sets 1 to 4, then exactly one of 5 and 6, as the
// required flag of undefined-source-rgb-text's capabilities view says.
TEST_F(CommonRuleLists, ColourDispatchFollowsTheRequiredFlag)
{
    for (unsigned caps : {unsigned(kNoCaps), unsigned(kRgbTextRequired)}) {
        SCOPED_TRACE(caps);
        RecordingIntegrator recorder;
        bool required = false;
        Run(nullptr, 0, [&](ICapabilitiesIntegrator& c) { SetCaps(c, caps); }, [&](CommonRuleInputs& inputs) {
            required = inputs.interfaces->GetDefaultSettings()
                           .GetOptionFeature(FeatureId(FEATURE_UNDEFINED_SOURCE_RGB_TEXT))
                           .GetCapabilities()
                           ->IsRequired();
            CommonRules::AddNewColorUIConstraints(recorder, inputs);
        });
        EXPECT_EQ(recorder.Count("DeviceInterface::AddNewColorUIConstraints5"), required ? 0u : 38u);
        EXPECT_EQ(recorder.Count("DeviceInterface::AddNewColorUIConstraints6"), required ? 17u : 0u);
        std::vector<std::string> order;
        for (const auto& entry : recorder.Entries())
            if (order.empty() || order.back() != entry.builder)
                order.push_back(entry.builder);
        EXPECT_EQ(order, (std::vector<std::string>{"DeviceInterface::AddNewColorUIConstraints1",
                                                   "DeviceInterface::AddNewColorUIConstraints2",
                                                   "DeviceInterface::AddNewColorUIConstraints3",
                                                   "DeviceInterface::AddNewColorUIConstraints4",
                                                   required ? "DeviceInterface::AddNewColorUIConstraints6"
                                                            : "DeviceInterface::AddNewColorUIConstraints5"}));
        // The job's required-features list is what makes a top-level feature required.
        EXPECT_EQ(required, caps == kRgbTextRequired);
    }
}

} // namespace
