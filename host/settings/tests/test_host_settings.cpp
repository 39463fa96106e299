// host settings end to end: named settings kept in one process and loaded in
// the next, shared, renamed and deleted, the defaults stores, and the
// refusals.

#include <gtest/gtest.h>

#include <string>

#include "host/tests/host_run_support.h"
#include "platform/testing/ScopedKovraRoot.h"

using hosttest::RunHost;

namespace {

// Named in full although the command would choose it by default, so these tests don't depend on
// that default.
const std::string kQueue = "Kovra Settings Demo";
// The driver starts with this feature enabled. The tests save it disabled, so a load that did
// nothing would be noticed.
const std::string kRotation = "kdrv-intelligent-rotation";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Each run starts without the model of the run before; only what was stored under the root carries
// over, and that is what these tests are about.
class HostSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RunHost({"demo"}).exitCode, 0); }
    hosttest::Run Settings(std::vector<std::string> args) {
        // The command and the queue go in front: {"list"} becomes {"settings", "Kovra Settings
        // Demo", "list"}.
        args.insert(args.begin(), {"settings", kQueue});
        return RunHost(args);
    }
    plat::ScopedKovraRoot m_root;
};

}  // namespace

// The steps build on each other, from Quiet to Calm to the shared copy, so their order can't be
// changed.
TEST_F(HostSettings, ASavedSettingLoadsInTheNextProcess) {
    hosttest::Run r = Settings({"-o", kRotation + "=intelligent-rotation-disable", "save", "Quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Eco Print is listed though this test never saved it. The names are sorted, so it stands
    // directly below the title.
    EXPECT_TRUE(Has(r.out, "per-user settings:\n  Eco Print ")) << r.out;
    EXPECT_TRUE(Has(r.out, "\n  Quiet ")) << r.out;
    // A new process starts from the driver's settings, then loads.
    r = Settings({"--show", kRotation, "list"});
    // Shows that the -o of the first run stayed inside the setting Quiet and did not become the
    // queue's current value.
    EXPECT_TRUE(Has(r.out, kRotation + "=intelligent-rotation-enable\n")) << r.out;
    r = Settings({"--show", kRotation, "load", "Quiet"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One string covers both lines, so it also checks that the value is printed after the load has
    // taken effect.
    EXPECT_TRUE(Has(r.out, "loaded:                  Quiet (per user)\n" + kRotation +
                               "=intelligent-rotation-disable\n"))
        << r.out;

    // Renamed, shared, and the shared copy loaded once the user's is gone.
    ASSERT_EQ(Settings({"rename", "Quiet", "Calm"}).exitCode, 0);
    ASSERT_EQ(Settings({"share", "Calm"}).exitCode, 0);
    // Delete takes the user's copy first, so the shared Calm survives, and the load below has to
    // fall back to it.
    ASSERT_EQ(Settings({"delete", "Calm"}).exitCode, 0);
    r = Settings({"--show", kRotation, "load", "Calm"});
    EXPECT_TRUE(Has(r.out, "loaded:                  Calm (shared)\n" + kRotation + "=intelligent-rotation-disable\n"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "per-user settings:\n  Eco Print ")) << r.out;
    EXPECT_TRUE(Has(r.out, "shared settings:\n  Calm ")) << r.out;

    // The defaults stores.
    r = Settings({"defaults", "user"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The text must match the padding exactly: 14 characters of title and 11 spaces make 25. If
    // the layout changes, this check would pass without testing anything.
    EXPECT_FALSE(Has(r.out, "user defaults:           (none)")) << r.out;
    // Storing the user's defaults must leave the administrator's untouched.
    EXPECT_TRUE(Has(r.out, "administrator defaults:  (none)")) << r.out;
    EXPECT_TRUE(Has(Settings({"defaults", "app"}).out, "application defaults:    stored\n"));
}

// The rows use RunHost directly because some of them name another queue. Exit code 1 is for a
// queue or setting that can't serve, 2 for bad arguments, including the value "sideways", which is
// refused only once the model is built.
TEST_F(HostSettings, RefusalsAndExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"settings", "No Such Queue", "list"}, 1, "unknown queue \"No Such Queue\""},
        {{"settings", "Kovra XPS Demo", "list"}, 1, "is not complete: its saved settings are closed"},
        {{"settings", kQueue, "load", "Missing"}, 1, "no setting \"Missing\""},
        {{"settings", kQueue, "frob"}, 2, "unknown command \"frob\""},
        {{"settings", kQueue, "save"}, 2, "the command's form is \"save NAME\""},
        {{"settings", kQueue, "save", "a\\b"}, 2, "can't name a setting"},
        {{"settings", kQueue, "defaults", "everyone"}, 2, "defaults takes app, user or admin"},
        {{"settings", kQueue, "--context", "5", "list"}, 2, "--context takes 0, 1, 2 or 3"},
        {{"settings", kQueue, "-o", "no-such-feature=1", "list"}, 2, "no setting named \"no-such-feature\""},
        {{"settings", kQueue, "-o", kRotation + "=sideways", "list"}, 2, "doesn't take \"sideways\""},
    };
    // A failing row doesn't stop the rest, and the expected message tells which one it was.
    for (const Case& c : cases) {
        const hosttest::Run r = RunHost(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
    }
    const hosttest::Run help = RunHost({"settings", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(Has(help.out, "usage: host settings"));
}
