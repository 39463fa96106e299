// `host model` on the family B queue that `host demo` installs (a PTLK
// printer): its listing with the count of its rules, and a conflict that a
// rule of the family's PTLK set resolves (rule 34: envelope, like the other
// heavy and special media types, is printed one-sided), as golden texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace {

const char* const kQueue = "Kovra Family B";

class HostModelWintrell : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(hosttest::RunHostMerged({"demo"}).exitCode, 0); }
    plat::ScopedKovraRoot root;
};

TEST_F(HostModelWintrell, ListsTheFamilyQueueWithItsRuleCount)
{
    const hosttest::MergedRun r = hosttest::RunHostMerged({"model", "-p", kQueue, "-l"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, hosttest::Fixture("model_wintrell_list.golden"));
}

TEST_F(HostModelWintrell, AnEnvelopeJobIsPrintedOneSided)
{
    const hosttest::MergedRun r =
        hosttest::RunHostMerged({"model", "-p", kQueue, "-o", "media-type=envelope", "-o", "sides=two-sided-long-edge"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, hosttest::Fixture("model_wintrell_envelope.golden"));
}

} // namespace
