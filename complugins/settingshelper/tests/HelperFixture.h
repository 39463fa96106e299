#pragma once
// The demo queues of `host demo` in a fresh Kovra root for one test suite,
// and a driver settings object made as an application makes it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "complugins/settingshelper/IKovraDriverSettingsHelper.h"
#include "host/tests/host_run_support.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/CKString.h"

namespace helpertest {

using namespace KovraDriverSettings;

inline constexpr char16_t kDemoQueue[] = u"Kovra Demo Printer";

// Releases the object at the end of a scope.
struct HelperDeleter {
    void operator()(IKovraDriverSettingsHelper* h) const { h->Release(); }
};
using HelperPtr = std::unique_ptr<IKovraDriverSettingsHelper, HelperDeleter>;

inline HelperPtr MakeHelper() { return HelperPtr(CreateKovraPrintDriverApiHandler()); }

inline std::string U8(const char16_t* text) { return text ? CKString(text).ToUtf8() : std::string("(null)"); }

inline std::vector<std::string> Strings(KovraStringArray array, int32_t count) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < count; ++i)
        out.push_back(U8(array[i]));
    return out;
}

class DemoQueues : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new plat::ScopedKovraRoot;
        const hosttest::Run run = hosttest::RunHost({"demo"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    static void TearDownTestSuite() {
        plat::SetSpoolerAdministratorOverride(false);
        delete s_root;
        s_root = nullptr;
    }
    void SetUp() override { plat::SetSpoolerAdministratorOverride(true); }

    // A read-write session of the kind on the demo queue.
    HelperPtr Session(int kind, const char16_t* queue = kDemoQueue, int32_t access = kAccessReadWrite) {
        HelperPtr h = MakeHelper();
        HRESULT hr = E_FAIL;
        switch (kind) {
        case 1: hr = h->CreatePrintingPreferencesSessionObject(access, queue); break;
        case 2: hr = h->CreatePrintingDefaultsSessionObject(access, queue); break;
        case 3: hr = h->CreatePrinterPropertiesSessionObject(access, queue); break;
        default: break;
        }
        EXPECT_EQ(hr, S_OK);
        return h;
    }

    static inline plat::ScopedKovraRoot* s_root = nullptr;
};

}  // namespace helpertest
