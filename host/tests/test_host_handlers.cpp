// The model's own feature handlers through `host model` and `host
// customsize`, run as the program itself: a media change composed into the
// output's collection and an output change decomposed into the job's, the
// hold time of a delayed print on a 12-hour clock, the custom sizes saved,
// renamed and deleted with the registry and dictionary after each, and the
// exit codes of the faults.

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

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

using HostRun = hosttest::MergedRun;

// Fixtures and test bodies below start the program through this one call; extraEnv holds
// "NAME=value" strings and is empty unless a test passes some, as the delayed print test does.
HostRun RunHost(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    return hosttest::RunHostMerged(args, extraEnv);
}


std::string Golden(const char* name) { return hosttest::Fixture(name); }

// GoogleTest builds a new fixture object for each test, so each starts with its own root and a
// newly installed demo, and no stored size carries over from one test to the next.
class HostHandlers : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a failed demo install shows up as
    // itself and not as a series of wrong outputs.
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    // As a member it is constructed before SetUp runs and destroyed after the test body, so the
    // demo install and the test's later commands all run within its lifetime.
    plat::ScopedKovraRoot root;
};

}  // namespace

TEST_F(HostHandlers, MediaChangesReachBothMediaCollections) {
    // The job's media type is composed into the output's ...
    const HostRun job = RunHost({"model", "-o", "media-type=cardstock"});
    EXPECT_EQ(job.exitCode, 0) << job.output;
    EXPECT_EQ(job.output, Golden("handlers_media_job.golden"));
    // ... and the output's combined type decomposed into the job's type and weight.
    const HostRun output = RunHost({"model", "-o", "kdrv-effective-col.media-col.media-type=cardstock-heavyweight"});
    EXPECT_EQ(output.exitCode, 0) << output.output;
    EXPECT_EQ(output.output, Golden("handlers_media_output.golden"));
}

TEST_F(HostHandlers, DelayedPrintHoldTimeFollowsTheTwelveHourClock) {
    // The first entry selects the 12-hour clock; TZ pins the time zone so that the expected texts
    // do not depend on the machine's own.
    const std::vector<std::string> env = {"KOVRA_LOCALE_ITIME=0", "TZ=UTC"};
    const HostRun midnight = RunHost({"model", "-o", "kdrv-job-type=delayed-print", "-o", "kdrv-delay-print-hour=12",
                                      "-o", "kdrv-delay-print-am-pm=AM"},
                                     env);
    EXPECT_EQ(midnight.exitCode, 0) << midnight.output;
    EXPECT_EQ(midnight.output, Golden("handlers_hold_midnight.golden"));
    // The edges of the conversion: 11 PM becomes 11 + 12 = 23, 12 PM stays 12 where adding 12
    // would give 24, and 1 AM stays 1 with no leading zero. The "hold time: " prefix is part of
    // the match, so "1:00 " cannot be found inside "11:00 ".
    const struct {
        const char* hour;
        const char* amPm;
        const char* shown;
    } cases[] = {{"11", "PM", "hold time: 23:"}, {"12", "PM", "hold time: 12:00 "}, {"1", "AM", "hold time: 1:00 "}};
    for (const auto& c : cases) {
        const HostRun r = RunHost({"model", "-o", "kdrv-job-type=delayed-print", "-o",
                                   std::string("kdrv-delay-print-hour=") + c.hour, "-o",
                                   std::string("kdrv-delay-print-am-pm=") + c.amPm},
                                  env);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find(c.shown), std::string::npos) << c.hour << c.amPm << "\n" << r.output;
    }
}

TEST_F(HostHandlers, CustomSizesAreSavedRenamedAndDeleted) {
    std::string all;
    // The order matters, since the commands share one root: rename needs the saved Poster, delete
    // needs the name that rename gave, and list runs last on what remains. Rename also passes a
    // size, with width 310 where save gave 300.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"customsize", "save", "Poster", "300", "400"},
          std::vector<std::string>{"customsize", "save", "Card", "4", "6", "in"},
          std::vector<std::string>{"customsize", "rename", "Poster", "Big Poster", "310", "400"},
          std::vector<std::string>{"customsize", "delete", "Big Poster"},
          std::vector<std::string>{"customsize", "list"}}) {
        const HostRun r = RunHost(args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        // args[1] is the subcommand, so each step's output sits under a heading such as "$ save",
        // and the golden text covers the whole sequence.
        all += "$ " + args[1] + "\n" + r.output;
    }
    EXPECT_EQ(all, Golden("handlers_customsize.golden"));
}

TEST_F(HostHandlers, FaultsGiveAClearMessageAndTheirExitCode) {
    // Code 2 goes with arguments the command does not accept, code 1 with well-formed commands
    // that name a size or queue that does not exist.
    const struct {
        std::vector<std::string> args;
        int code;
        // Only a fragment, looked for anywhere in the output, so the text around it may change
        // freely.
        const char* message;
    } cases[] = {
        {{"model", "-o", "kdrv-bogus=1"}, 2, "unknown option \"kdrv-bogus\""},
        {{"model", "-o", "kdrv-job-type=bogus"}, 2, "unknown value \"bogus\" for kdrv-job-type (valid: normal-print"},
        {{"model", "-o", "kdrv-delay-print-am-pm=noon"}, 2, "unknown value \"noon\" for kdrv-delay-print-am-pm"},
        {{"customsize", "save", "a\\b", "100", "200"}, 2, "the name \"a\\b\" is not allowed"},
        {{"customsize", "save", std::string(32, 'x'), "100", "200"}, 2, "is not allowed"},
        {{"customsize", "save", "Flat", "0", "200"}, 2, "is not a pair of positive numbers"},
        {{"customsize", "save", "Flat", "100", "200", "cm"}, 2, "unknown units \"cm\""},
        {{"customsize", "delete", "Nothing"}, 1, "no custom size \"Nothing\""},
        {{"customsize", "rename", "Nothing", "Other"}, 1, "no custom size \"Nothing\""},
        {{"customsize", "resize", "Poster"}, 2, "unknown argument \"resize\""},
        {{"customsize", "-p", "No Such Queue", "list"}, 1, "unknown queue \"No Such Queue\""},
        {{"customsize"}, 2, "usage: host customsize"},
    };
    for (const auto& c : cases) {
        const HostRun r = RunHost(c.args);
        // The last argument labels the failing case; back() needs a non-empty list, so a new case
        // must have at least one argument.
        EXPECT_EQ(r.exitCode, c.code) << c.args.back() << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args.back() << "\n" << r.output;
    }
    // Nothing was stored by the refused commands.
    EXPECT_EQ(RunHost({"customsize", "list"}).output, "registry: 0 size(s)\ndictionary: 0 custom entries\n");
    const HostRun help = RunHost({"customsize", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the very start, so the usage text must come first.
    // The bare command above prints it too, but exits with 2; asking for help is no fault and
    // exits with 0.
    EXPECT_EQ(help.output.rfind("usage: host customsize", 0), 0u);
}
