#pragma once
// The demo queues of `host demo` for the plug-in's tests whose workflow and
// data model are real, and the merge's parameter block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "host/tests/host_run_support.h"
#include "platform/com/PrintOem.h"
#include "platform/testing/ScopedKovraRoot.h"

namespace plugintest {

// Makes the demo queues in the root; `devmode` becomes the demo queue's
// devmode as the core driver and the plug-in make it.
inline void MakeDemoQueues(const plat::ScopedKovraRoot& root, std::vector<uint8_t>& devmode) {
    const hosttest::Run run = hosttest::RunHost({"demo"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string file = root.Path() + "/demo-devmode.bin";
    const hosttest::Run made = hosttest::RunHost({"devmode", "--out", file});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string bytes = hosttest::ReadWhole(file);
    devmode.assign(bytes.begin(), bytes.end());
}

// The merge's parameter block for two devmodes of the plug-in's layout.
inline OEMDMPARAM MergeParam(plat::PrinterHandle printer, devmodetest::Devmode& in, devmodetest::Devmode& out) {
    OEMDMPARAM param;
    param.hPrinter = printer;
    param.pPublicDMIn = in.data();
    param.cbPublicDMIn = in.size();
    param.pPublicDMOut = out.data();
    param.cbPublicDMOut = out.size();
    param.pOEMDMIn = in.block();
    param.cbOEMDMIn = KDevmode::kBlockSize;
    param.pOEMDMOut = out.block();
    param.cbOEMDMOut = KDevmode::kBlockSize;
    return param;
}

}  // namespace plugintest
