// `host model` run as the program itself: the listing and the changes of
// the demo queue's model as golden texts (with the demo product's rules:
// the forced change, its rule, the disabled values, the rollback), further
// rule documents good and faulty, another queue's colour facts, and the
// exit codes of every fault.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/tests/host_queue_support.h"
#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

using HostRun = hosttest::MergedRun;

HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    return hosttest::RunHostMerged(args, extraEnv);
}

std::string Golden(const char* name) { return hosttest::Fixture(name); }

class HostModel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

TEST_F(HostModel, ListsTheDemoQueuesFeatures) {
    const HostRun r = RunHost({"model", "-l"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, Golden("model_list.golden"));
    // The demo queue by name gives the same model.
    EXPECT_EQ(RunHost({"model", "-p", "Kovra Demo Printer", "-l"}).output, r.output);
}

TEST_F(HostModel, SetsValuesInOneTransactionAndPrintsTheChangesThenTheSettings) {
    const HostRun r = RunHost({"model", "-o", "media-type=transparency", "-o", "sides=two-sided-long-edge", "-o",
                               "copies=3"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, Golden("model_set.golden"));
    // Setting the current value changes nothing.
    const HostRun same = RunHost({"model", "-o", "sides=one-sided"});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.output.substr(0, same.output.find('\n')), "no setting changed");
}

using hosttest::AddQueueWithPrinterData;

TEST_F(HostModel, AQueueWithoutColourOffersMonochromeOnly) {
    // The queue's printer data says it prints in black and white.
    AddQueueWithPrinterData("Mono", u"kColor", u"mono");
    const HostRun r = RunHost({"model", "-p", "Mono", "-l"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("color-effects-type/Color effects type: *monochrome-grayscale\n"), std::string::npos)
        << r.output;
}

// Each family queue of the demo builds its model through the device
// interface: the controller family the model offers (the only valid value,
// named when another is asked for) is the family of the queue's model.
TEST_F(HostModel, FamilyQueuesGetTheirFamilysModel) {
    const struct {
        const char* queue;
        const char* family;
    } cases[] = {
        {"Kovra Family A", "kdrv-zandrel"}, {"Kovra Family B", "kdrv-wintrell"}, {"Kovra Family C", "kdrv-lumtar"},
        {"Kovra Family D", "kdrv-vonta"},   {"Kovra Family E", "kdrv-halvorine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        const HostRun wrong = RunHost({"model", "-p", c.queue, "-o", "kdrv-printer-controller-family=none"});
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_NE(wrong.output.find(std::string("(valid: ") + c.family + ")\n"), std::string::npos) << wrong.output;
        EXPECT_EQ(RunHost({"model", "-p", c.queue, "-l"}).exitCode, 0);
    }
}

TEST_F(HostModel, FaultsGiveTheirExitCodesAndNameTheValidChoices) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"model", "-p", "No Such Queue", "-l"}, 1, "unknown queue \"No Such Queue\""},
        {{"model", "-o", "sides=sideways"}, 2,
         "unknown value \"sideways\" for sides (valid: one-sided, two-sided-long-edge, two-sided-short-edge)"},
        {{"model", "-o", "copies=0"}, 2, "host model: copies=0 is out of range 1-999\n"},
        {{"model", "-o", "copies=99999999999999999999"}, 2, "\"99999999999999999999\" for copies is not a number (valid: 1-999)"},
        {{"model", "-o", "copies=two"}, 2, "host model: \"two\" for copies is not a number (valid: 1-999)\n"},
        {{"model", "-o", "staples=on"}, 2,
         "unknown option \"staples\" (options: media-size-name, media-type, sides, copies, color-effects-type)"},
        {{"model", "-o", "sides"}, 2, "malformed option \"sides\""},
        {{"model", "-o", "=one-sided"}, 2, "malformed option"},
        {{"model", "--frob"}, 2, "host model: unknown option \"--frob\""},
        {{"model"}, 2, "usage: host model"},
        {{"model", "-l", "-o", "sides=one-sided"}, 2, "usage: host model"},
        {{"model", "--rules", "extra.xml", "-l"}, 1, "the rules file \"extra.xml\" cannot be read"},
        {{"model", "--help"}, 0, "usage: host model [-p QUEUE] -l"},
        {{"model", "-o", "sides=one-sided", "--next"}, 2, "usage: host model"},
        {{"model", "--next", "-o", "sides=one-sided"}, 2, "--next follows the -o of a transaction"},
        {{"model", "-o", "sides=one-sided", "--next", "-o", "copies=1000"}, 2, "copies=1000 is out of range 1-999"},
    };
    for (const Case& c : cases) {
        const HostRun r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args.back() << ": " << r.output;
    }
    // A faulty -o changes nothing: the next run still starts from the defaults.
    EXPECT_EQ(RunHost({"model", "-l"}).output, Golden("model_list.golden"));
}

TEST_F(HostModel, DemoRulesForceOneSidedOnTransparencyAndRollBackOnPlainPaper) {
    // Transparency with sides already one-sided: nothing moves, the
    // two-sided kinds are disabled.
    const HostRun worked = RunHost({"model", "-o", "media-type=transparency"});
    EXPECT_EQ(worked.exitCode, 0) << worked.output;
    EXPECT_EQ(worked.output, Golden("model_worked_example.golden"));
    // The media type by its path in the media collection is the same setting.
    EXPECT_EQ(RunHost({"model", "-o", "media-col.media-type=transparency"}).output, worked.output);
    // Two-sided, then transparency (sides forced to one-sided by the family's
    // rule on the media types that take one side), then plain paper: sides
    // rolls back.
    const HostRun rollback = RunHost({"model", "-o", "sides=two-sided-long-edge", "--next", "-o",
                                      "media-type=transparency", "--next", "-o", "media-type=stationery"});
    EXPECT_EQ(rollback.exitCode, 0) << rollback.output;
    EXPECT_EQ(rollback.output, Golden("model_rollback.golden"));
}

TEST_F(HostModel, TheOtherDemoRulesConstrainSizesAndHideSides) {
    // Labels come in A4 and Letter: the rule triggers on the paper (which
    // outranks the media type) and takes the labels away from other sizes,
    // whichever of the two the user sets first.
    const struct {
        const char* size;
        bool labelsStay;
    } pairs[] = {
        {"iso-a4", true}, {"na-letter", true}, {"iso-a3", false}, {"iso-a5", false}, {"na-legal", false},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.size);
        const std::string size = std::string("media-size-name=") + pair.size;
        for (const bool together : {true, false}) {
            const HostRun r = together ? RunHost({"model", "-o", size, "-o", "media-type=labels"})
                                       : RunHost({"model", "-o", "media-type=labels", "--next", "-o", size});
            EXPECT_EQ(r.exitCode, 0) << r.output;
            // The paper always stays as asked.
            EXPECT_NE(r.output.find("\n" + size + "\n"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("\nmedia-type=labels\n") != std::string::npos, pair.labelsStay) << r.output;
            EXPECT_EQ(r.output.find("disabled: media-type=labels\n") != std::string::npos, !pair.labelsStay)
                << r.output;
            // The rule by the names of its features and values, its value list too.
            if (!pair.labelsStay) {
                EXPECT_NE(r.output.find("media-type: labels -> stationery\n  by DM01constraints.xml, line 17: "
                                        "media-size-name \u2260 {na-letter, iso-a4} \u21d2 media-type \u2260 labels\n"),
                          std::string::npos)
                    << r.output;
            }
        }
    }
    const HostRun envelope = RunHost({"model", "-o", "media-type=envelope"});
    EXPECT_EQ(envelope.exitCode, 0) << envelope.output;
    EXPECT_NE(envelope.output.find("hidden: sides\n"), std::string::npos) << envelope.output;
    // The preference gives way to the user: grey on transparencies stays.
    const HostRun grey = RunHost({"model", "-o", "color-effects-type=monochrome-grayscale", "-o",
                                  "media-type=transparency"});
    EXPECT_NE(grey.output.find("color-effects-type=monochrome-grayscale\n"), std::string::npos) << grey.output;
}

TEST_F(HostModel, FurtherRulesJoinTheProductsAndTheirFaultsExitWithCodeAndLine) {
    const std::string good = std::string(KOVRA_TEST_DATA_DIR) + "/rules_good.xml";
    const HostRun list = RunHost({"model", "--rules", good, "-l"});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_EQ(list.output, Golden("model_rules_list.golden"));
    // The user's legal paper wins over the colour that rules it out; the
    // change names the further document and its line.
    // On a queue whose model the product data do not know (no family rules
    // join in):
    AddQueueWithPrinterData("Bare", u"kModelId", u"Kovra Unknown Model");
    const HostRun legal = RunHost({"model", "-p", "Bare", "--rules", good, "-o", "media-size-name=na-legal"});
    EXPECT_EQ(legal.exitCode, 0) << legal.output;
    EXPECT_NE(legal.output.find("color-effects-type: color -> unspecified\n  by " + good + ", line 4: "),
              std::string::npos)
        << legal.output;

    // Interpreted states with the rules' messages: a disabled value and a
    // cleared control.
    const std::string messages = std::string(KOVRA_TEST_DATA_DIR) + "/rules_messages.xml";
    const HostRun states = RunHost({"model", "-p", "Bare", "--rules", messages, "-o", "copies=9", "-o",
                                    "sides=two-sided-short-edge", "-o", "media-size-name=iso-a3"});
    EXPECT_EQ(states.exitCode, 0) << states.output;
    EXPECT_NE(states.output.find("sides: two-sided-short-edge -> one-sided\n  by " + messages + ", line 3: "),
              std::string::npos)
        << states.output;
    // Each message on its own feature's state.
    EXPECT_NE(states.output.find("\ndisabled: sides=two-sided-short-edge (Two-sided Printing)\n"
                                 "cleared: color-effects-type (Color Management)\n"),
              std::string::npos)
        << states.output;

    const std::string bad = std::string(KOVRA_TEST_DATA_DIR) + "/rules_bad.xml";
    const std::string version = std::string(std::getenv("KOVRA_ROOT")) + "/v2.xml";
    std::ofstream(version) << "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"2.0\"/>\n";
    struct Case {
        std::string file;
        std::string message;
    } cases[] = {
        {bad, "ExceptionXMLConstraintFileParseFailed 077:000: " + bad + ", line 10: unknown syntax \"kword\""},
        {version, "ExceptionXMLConstraintVersionMismatch 078:000: " + version + ", line 2: "},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"-l", "-o"}) {
            std::vector<std::string> args{"model", "--rules", c.file, mode};
            if (std::string(mode) == "-o") args.push_back("sides=one-sided");
            const HostRun r = RunHost(args);
            EXPECT_EQ(r.exitCode, 1) << c.file << ": " << r.output;
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
            // Nothing of the model is shown.
            EXPECT_EQ(r.output.find("sides="), std::string::npos) << r.output;
        }
    }
}

}  // namespace

namespace {

// A user's rules file whose relationships are all skipped says so, with the
// document, the line and the reason, and contributes nothing: exit code 1.
TEST_F(HostModel, ARulesFileThatGivesNoRuleIsAFault) {
    const std::string skipped = std::string(KOVRA_TEST_DATA_DIR) + "/rules_skipped.xml";
    hosttest::Run r = hosttest::RunHost({"model", "--rules", skipped, "-l"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "host model: " + skipped +
                         ", line 4: relationship skipped: unknown attribute-name \"no-such-stapling\"\n"
                         "host model: the rules file \"" + skipped + "\" gave no rule\n");
    // A file that gives a rule is taken.
    r = hosttest::RunHost({"model", "--rules", std::string(KOVRA_TEST_DATA_DIR) + "/rules_good.xml", "-l"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace

namespace {

// The rule named is the one that acted: another rule joining the same two
// features (cardstock, one side) is not listed.
TEST_F(HostModel, TheRuleThatActedIsNamedAndNoOther) {
    const std::string cardstock = std::string(KOVRA_TEST_DATA_DIR) + "/rules_cardstock.xml";
    const HostRun r = RunHost({"model", "--rules", cardstock, "-o", "sides=two-sided-long-edge", "--next", "-o",
                               "media-type=transparency"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("sides: two-sided-long-edge -> one-sided\n"
                            "  by AddCommonConstraints2, rule 32: media-type = {transparency, tab-stock, pre-cut-tabs, labels, cardstock-pre-cut-tabs, "
                            "cardstock-heavyweight-pre-cut-tabs, cardstock-extra-heavyweight-pre-cut-tabs} \u21d2 sides = "
                            "one-sided\n"
                            "disabled: "),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("rules_cardstock.xml"), std::string::npos) << r.output;
}

}  // namespace

// The production family's queue (product SKLB): its model holds the common
// and the family's rules, and set 1's rule 33 (labels, transparencies, tab
// stock, pre-cut tabs and envelopes print one-sided) resolves a two-sided
// envelope job.
TEST_F(HostModel, FamilyCQueueResolvesATwoSidedEnvelopeJobByItsRule) {
    const HostRun list = RunHost({"model", "-p", "Kovra Family C", "-l"});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("\n5 features, 291 rules, 747 constraints\n"), std::string::npos) << list.output;
    const HostRun r = RunHost({"model", "-p", "Kovra Family C", "-o", "media-type=envelope", "-o",
                               "sides=two-sided-long-edge"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("sides: two-sided-long-edge -> one-sided\n"
                            "  by AddProductionConstraints1, rule 33: media-type = {transparency, tab-stock, pre-cut-tabs, labels, envelope} \u21d2 "
                            "sides = one-sided\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("\nsides=one-sided\n"), std::string::npos) << r.output;
}
