// host helper end to end: the settings interface as an application uses it.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The runs share one root, so each sees what earlier ones stored; the order of the steps matters.
TEST(HostHelper, ApplyOnPreferencesReachesTheUsersDevmode) {
    plat::ScopedKovraRoot root;
    ASSERT_EQ(RunHost({"demo"}).exitCode, 0);
    const hosttest::Run set =
        RunHost({"helper", "-o", "kdrv-intelligent-rotation=intelligent-rotation-disable", "--apply"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(Has(set.out, "applied: preferences")) << set.out;
    // A new run makes a new settings object, so the value must come from what --apply stored. The
    // exact comparison also proves that no "(not specified)" suffix follows.
    const hosttest::Run get = RunHost({"helper", "--get", "kdrv-intelligent-rotation"});
    EXPECT_EQ(get.out, "kdrv-intelligent-rotation=intelligent-rotation-disable\n") << get.err;
    EXPECT_TRUE(Has(RunHost({"devmode", "--user"}).out, "from:          the user's default devmode"));

    const hosttest::Run listing = RunHost({"helper", "-l"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    // The star belongs to the current value, and the line break in the expected text shows that
    // nothing was added after the last supported value.
    EXPECT_TRUE(Has(listing.out,
                    "kdrv-device-bidi-communication: bidi-communication-off bidi-communication-manual "
                    "*bidi-communication-auto\n"))
        << listing.out;
    EXPECT_TRUE(Has(listing.out, "accounting-user-id.helper: (protected)\n"));

    // A devmode file: --apply rewrites it, and the next session reads it.
    const std::string file = std::string(root.Path()) + "/job.devmode";
    ASSERT_EQ(RunHost({"devmode", "--out", file}).exitCode, 0);
    // Naming the file as the session makes --apply write the devmode back to it; the next run
    // opens the file afresh to prove it.
    const hosttest::Run dm = RunHost({"helper", "--session", "devmode=" + file, "-o",
                                      "kdrv-subsequent-rotation=subsequent-rotation-enable", "--apply"});
    ASSERT_EQ(dm.exitCode, 0) << dm.err;
    EXPECT_TRUE(Has(dm.out, "applied: the devmode file")) << dm.out;
    EXPECT_EQ(RunHost({"helper", "--session", "devmode=" + file, "--get", "kdrv-subsequent-rotation"}).out,
              "kdrv-subsequent-rotation=subsequent-rotation-enable\n");
    // Five bytes can't be a whole devmode, so the command stops with 2 before a session is
    // created.
    hosttest::WriteWhole(file, "short");
    EXPECT_EQ(RunHost({"helper", "--session", "devmode=" + file}).exitCode, 2);

    const hosttest::Run facts = RunHost({"helper", "--sysoid", "1.3.6.1.4.1.53900.1.4020"});
    // Both facts are matched as one string, which also fixes their order.
    EXPECT_TRUE(Has(facts.out, "model: Kovra Demo 4020\ncontroller: kdrv-vonta\n")) << facts.out;

    // Exit codes: a keyword fault 3 with the code, a refused queue 1, bad
    // arguments 2.
    const hosttest::Run bad = RunHost({"helper", "--get", "no.helper"});
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_TRUE(Has(bad.err, "no.helper: 0x80580008 keyword not recognised")) << bad.err;
    // The queue name is well formed but can't be opened, hence 1; the next two are turned down
    // while the arguments are checked, hence 2.
    EXPECT_EQ(RunHost({"helper", "No Such Queue"}).exitCode, 1);
    EXPECT_EQ(RunHost({"helper", "--session", "weekly"}).exitCode, 2);
    EXPECT_EQ(RunHost({"helper", "-o", "novalue"}).exitCode, 2);
    EXPECT_EQ(RunHost({"helper", "--help"}).exitCode, 0);
}
