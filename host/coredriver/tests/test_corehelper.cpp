// The core driver's helper outside the spooler: loaded from the queue's
// core-driver module (the emulation) and taken from the per-job items only
// when they were written by this process.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "complugins/IPrintCoreHelperManager.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/com/PrintOem.h"
#include "platform/testing/ScopedEnvironmentVariable.h"

namespace {

class SpoolerHelperManager : public IPrintCoreHelperManager {
protected:
    bool IsHelperContext() const override { return false; }
};

class CoreHelper : public queuetest::QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        // The driver's user-interface module is the emulation's library.
        std::filesystem::copy_file(std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/libunidrvui.so",
                                   m_staging + "/libunidrvui.so");
        m_queue = AddQueue(u"Office", {u"libunidrvui.so"});
    }
    plat::PrinterHandle m_queue = nullptr;
};

}  // namespace

TEST_F(CoreHelper, HelperFromItemFortyWhenWrittenByThisProcess) {
    IPrintCoreHelperManager manager;
    const uintptr_t helper = manager.LoadCoreDriverHelper(m_queue);
    ASSERT_NE(helper, 0u);
    EXPECT_EQ(manager.LoadCoreDriverHelper(m_queue), helper);  // kept
    // It is the core driver's helper: it answers its own keywords.
    auto* core = reinterpret_cast<IPrintCoreHelper*>(helper);
    void* again = nullptr;
    EXPECT_EQ(core->QueryInterface(IID_IPrintCoreHelper, &again), S_OK);
    static_cast<IUnknown*>(again)->Release();
}

TEST_F(CoreHelper, AnotherProcessOrTheSpoolerGivesNone) {
    {
        plat::ScopedEnvironmentVariable other("KOVRA_COREDRIVER_HELPER_PROCESS", "1");
        IPrintCoreHelperManager manager;
        EXPECT_EQ(manager.LoadCoreDriverHelper(m_queue), 0u);
    }
    SpoolerHelperManager spooler;
    EXPECT_EQ(spooler.LoadCoreDriverHelper(m_queue), 0u);
}
