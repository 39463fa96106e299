/*
 * Translates between the Windows paths the toolbox works with and the Linux paths the tests look
 * at on disk, and gives a test a printer queue for one scope. A path that can't be mapped is
 * recorded as a non-fatal test failure, so the test runs on with whatever string the mapping left.
 * The queue builds its driver from small staged files below its own root, and resets the spooler
 * both before and after use; two live queues would therefore disturb one another.
 */
#pragma once
// Helpers of the environment tests: environment variables for a scope, a
// queue in the spooler stand-in, and children of this test program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/paths/Paths.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/tests/ChildProcess.h"
#include "platform/win/Text.h"
#include "toolbox/core/CKString.h"

namespace envtest {

using EnvVar = plat::ScopedEnvironmentVariable;

inline std::string Linux(const CKString& windows) {
    std::string out;
    EXPECT_EQ(plat::ERROR_SUCCESS, plat::MapWindowsPath(windows.View(), out)) << windows.ToUtf8();
    return out;
}

inline CKString Windows(const std::string& linuxPath) {
    std::u16string out;
    EXPECT_EQ(plat::ERROR_SUCCESS, plat::MapLinuxPath(linuxPath, out)) << linuxPath;
    return CKString(out);
}

inline void WriteFile(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// Looks at the entry itself and doesn't follow a link, so a dangling link counts as existing.
// Errors other than a missing path also give true, since their type isn't not_found.
inline bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

using childprocess::SelfPath;

// The role of this process when a test started it as a child.
inline constexpr const char* kChildRole = "KOVRA_ENV_TEST_CHILD";
inline constexpr const char* kChildOut = "KOVRA_ENV_TEST_OUT";

// A queue "Q" with a driver of its own in a fresh root.
class SpoolerQueue {
public:
    // The reset comes first so that leftovers of an earlier test can't collide with the names
    // added here, and the driver is added before the queue that refers to it by name.
    SpoolerQueue() {
        plat::ResetSpoolerForTests();
        plat::SetSpoolerAdministratorOverride(true);
        const std::string staging = m_root.Path() + "/staging";
        std::filesystem::create_directories(staging);
        for (const char* f : {"unidrv.dll", "unidrvui.dll", "model.gpd"})
            WriteFile(staging + "/" + f, f);
        const std::u16string s = plat::Utf8ToUtf16(staging) + u"/";
        plat::DriverInfo d;
        d.name = u"Kovra Test Driver";
        d.driverPath = s + u"unidrv.dll";
        d.configFile = s + u"unidrvui.dll";
        d.dataFile = s + u"model.gpd";
        EXPECT_EQ(plat::ERROR_SUCCESS, plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES));
        plat::PrinterInfo q;
        q.printerName = u"Q";
        q.driverName = d.name;
        q.portName = u"LPT1:";
        EXPECT_EQ(plat::ERROR_SUCCESS, plat::AddPrinter(q, &m_handle));
    }
    ~SpoolerQueue() {
        plat::ClosePrinter(m_handle);
        plat::SetSpoolerAdministratorOverride(false);
        plat::ResetSpoolerForTests();
    }
    plat::PrinterHandle Handle() const { return m_handle; }
    const plat::ScopedKovraRoot& Root() const { return m_root; }

private:
    // Declared before the handle and destroyed after the destructor's body, so the root still
    // exists while the queue is closed and the spooler reset.
    plat::ScopedKovraRoot m_root;
    plat::PrinterHandle m_handle = nullptr;
};

}  // namespace envtest
