// Per-job data items on the GDI path: the plug-in's escapes against the
// emulation's rendering-side store behind a device context.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "host/coredriver/CoreDriverUi.h"
#include "host/coredriver/JobDataStore.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// Gives each test a fresh context with its own store. The test keeps a second reference to the
// store, so it can inspect directly what the escapes left there.
class JobDataEscapes : public ::testing::Test {
protected:
    void SetUp() override {
        dc = plat::CreateDCW(u"Office");
        store = coredriver::JobDataStore::AttachTo(dc);
        // A fatal failure here makes gtest skip the test body, while TearDown still deletes the
        // context.
        ASSERT_NE(store, nullptr);
    }
    void TearDown() override { plat::DeleteDC(dc); }

    HDC dc = nullptr;
    std::shared_ptr<coredriver::JobDataStore> store;
};

}  // namespace

TEST_F(JobDataEscapes, ItemsTravelThroughTheRenderersStore) {
    VirtualizedPDevJobDataMgr job(dc, nullptr, 0, 0);
    ASSERT_TRUE(job.IsVirtualised());
    job.SetBinaryValue(7, ByteBuffer(std::vector<uint8_t>{9, 8, 7}));
    job.SetDwordValue(8, 0x01020304);
    job.SetStringValue(9, CKString(u"Fax"));
    job.SetBinaryValue(10, ByteBuffer(std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // Four distinct ids were written, so this shows that the values reached the renderer's store.
    EXPECT_EQ(store->GetItemCount(), 4u);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(job.GetBinaryValue(7, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 8, 7}));
    uint32_t v = 0;
    ASSERT_TRUE(job.GetDwordValue(8, v));
    EXPECT_EQ(v, 0x01020304u);
    EXPECT_FALSE(job.GetDwordValue(10, v));  // 5 bytes do not make a number
    // v held 0x01020304 from the read before, so the zero proves that a failed read clears the
    // output.
    EXPECT_EQ(v, 0u);
    CKString text;
    ASSERT_TRUE(job.GetStringValue(9, text));
    EXPECT_EQ(text, CKString(u"Fax"));
    ASSERT_TRUE(job.GetBinaryValue(9, bytes));
    // Three characters and a terminator at two bytes each make 8, so the terminator is stored with
    // the text.
    EXPECT_EQ(bytes.size(), 8u);
    EXPECT_FALSE(job.GetBinaryValue(12, bytes));  // never set
    EXPECT_TRUE(bytes.empty());
}

TEST_F(JobDataEscapes, SetBlockIsNPlusElevenAndTheStoreNeedsEightPlusN) {
    const uint8_t value[] = {0xAA, 0xBB};
    std::vector<uint8_t> in = VirtualizedPDevJobDataMgr::BuildSetItemEscape(5, value, 2);
    // Eight bytes of id and length, two of value and three of zero padding make 13.
    ASSERT_EQ(in.size(), 13u);
    EXPECT_EQ(in, (std::vector<uint8_t>{5, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0}));
    struct Case {
        int32_t inSize;
        int32_t result;
    };
    // 8 + n bytes are enough, fewer are refused; the tail is ignored.
    for (Case c : {Case{13, 1}, Case{10, 1}, Case{9, 0}, Case{7, 0}, Case{3, 0}}) {
        // With n = 2, sizes 13 and 10 leave room for the value. Size 9 leaves one byte, 7 cuts the
        // length field, and 3 does not even hold the id.
        EXPECT_EQ(plat::ExtEscape(dc, VirtualizedPDevJobDataMgr::kEscapeSetItem, c.inSize, in.data(), 0, nullptr),
                  c.result)
            << c.inSize;
    }
    uint8_t id[4] = {5, 0, 0, 0};
    uint8_t out[3] = {};
    // A read needs the exact item size: three bytes are refused although the two stored ones would
    // fit.
    EXPECT_EQ(plat::ExtEscape(dc, VirtualizedPDevJobDataMgr::kEscapeGetItem, 4, id, 3, out), 0);  // wrong size
    EXPECT_EQ(plat::ExtEscape(dc, VirtualizedPDevJobDataMgr::kEscapeGetItem, 4, id, 2, out), 1);
    EXPECT_EQ(out[1], 0xBB);
    EXPECT_EQ(plat::ExtEscape(dc, 0x1234, 4, id, 2, out), 0);  // not an escape of the store
    // A negative size, like the unknown handle below, gives -1, which sets a bad call apart from
    // the 0 of an escape the store refuses.
    EXPECT_EQ(plat::ExtEscape(dc, VirtualizedPDevJobDataMgr::kEscapeGetItem, -1, id, 2, out), -1);
    EXPECT_EQ(plat::ExtEscape(reinterpret_cast<HDC>(uintptr_t(8)), 0x1234, 0, nullptr, 0, nullptr), -1);
}

// Runs the same round trip through a context made inside the loaded library. It needs
// KOVRA_TEST_BIN_DIR to name the folder that holds libunidrvui.so.
TEST(JobDataEmulation, TheCoreDriverGivesJobContextsWithTheStore) {
    const std::string path = std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/libunidrvui.so";
    void* core = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(core, nullptr) << dlerror();
    auto create = reinterpret_cast<KovraCreateCoreDriverUiFunction>(dlsym(core, "KovraCreateCoreDriverUi"));
    ASSERT_NE(create, nullptr);
    {
        std::unique_ptr<CoreDriverUi> ui(create());
        HDC dc = ui->CreateJobDeviceContext(u"Office");
        ASSERT_NE(dc, nullptr);
        {
            // The inner scope ends the manager's life before its context is deleted.
            VirtualizedPDevJobDataMgr job(dc, nullptr, 0, 0);
            job.SetStringValue(14, CKString(u"cover"));
            CKString text;
            ASSERT_TRUE(job.GetStringValue(14, text));
            EXPECT_EQ(text, CKString(u"cover"));
        }
        plat::DeleteDC(dc);
    }
    // Must come last: the context's escape handler and the destructor of ui are code of this
    // library, so both objects have to be gone before it is unloaded.
    dlclose(core);
}
