// `host model` on the demo's family E queue (product HAKV): the model the
// device interface builds with the family's rules, and a change that one of
// the product's own finishing rules resolves.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

class HostFamilyE : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hosttest::RunHostMerged({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

const char* const kQueue = "Kovra Family E";

TEST_F(HostFamilyE, ListsTheModelWithTheFamilysRules)
{
    const hosttest::MergedRun r = hosttest::RunHostMerged({"model", "-p", kQueue, "-l"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::smatch counts;
    ASSERT_TRUE(std::regex_search(r.output, counts, std::regex("\n(\\d+) features, (\\d+) rules, (\\d+) constraints\n")))
        << r.output;
    // HAKV's own rules alone are 79: the entry's 22, the installable-option
    // dispatcher's 4 and the product's four builders' 53.
    EXPECT_GE(std::stoul(counts[2].str()), 79u);
}

// Envelope media on a two-sided job: the HAKV finishing rule on its fifteen
// special media types (envelope among them, which the product's other
// one-sided rules do not name) makes the job one-sided and is named.
TEST_F(HostFamilyE, EnvelopeMediaMakesTheJobOneSidedByTheProductsFinishingRule)
{
    const hosttest::MergedRun r = hosttest::RunHostMerged(
        {"model", "-p", kQueue, "-o", "sides=two-sided-long-edge", "--next", "-o", "media-type=envelope"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Named by its builder and number.
    const std::string change = "sides: two-sided-long-edge -> one-sided\n  by AddHAKVConstraintsFinishing, rule 5: media-type = {";
    const size_t at = r.output.find(change);
    ASSERT_NE(at, std::string::npos) << r.output;
    const size_t from = at + change.size() - 1;
    const std::string rule = r.output.substr(from, r.output.find('\n', from) - from);
    const std::string set = rule.substr(0, rule.find('}') + 1);
    // The rule's value set, one member after another.
    std::vector<std::string> members;
    for (size_t i = 1; i < set.size();) {
        const size_t end = set.find_first_of(",}", i);
        members.push_back(set.substr(i, end - i));
        i = end + 2;
    }
    EXPECT_EQ(members.size(), 15u) << set;
    for (const char* member : {"envelope", "stationery-reloaded", "pre-cut-tabs", "labels-extra-heavyweight",
                               "cardstock-heavyweight-glossy-reloaded"})
        EXPECT_NE(std::find(members.begin(), members.end(), member), members.end()) << member << ": " << set;
    EXPECT_EQ(rule.substr(set.size()), " \u21d2 sides = one-sided") << rule;
    EXPECT_NE(r.output.find("disabled: sides=two-sided-long-edge,two-sided-short-edge\n"), std::string::npos);
}

} // namespace
