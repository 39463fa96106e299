// Per-job data items on the XPS path (the process-wide tables) and the
// public devmode markers.

#include <gtest/gtest.h>

#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/win/DevMode.h"

namespace {

HDC FakeDc(uintptr_t v) { return reinterpret_cast<HDC>(v); }
PrinterHandle FakePrinter(uintptr_t v) { return reinterpret_cast<PrinterHandle>(v); }
constexpr uint64_t kXps = VirtualizedPDevJobDataMgr::kXpsPdlFlag;

}  // namespace

TEST(PerJobData, XpsItemsByTypeAndLength) {
    VirtualizedPDevJobDataMgr job(FakeDc(0x5100), FakePrinter(0x10), kXps, 0);
    ASSERT_FALSE(job.IsVirtualised());
    job.SetBinaryValue(1, ByteBuffer(std::vector<uint8_t>{1, 2, 3}));
    job.SetBinaryValue(2, ByteBuffer(std::vector<uint8_t>{1, 2, 3, 4, 5}));
    job.SetDwordValue(3, 0xDEADBEEF);
    job.SetStringValue(4, CKString(u"abc"));
    job.SetBinaryValue(5, ByteBuffer(std::vector<uint8_t>{'x'}));

    struct Dword {
        uint32_t id;
        uint32_t value;
    };
    // Only an item of exactly 4 bytes has a value; 3, 5 bytes and none give 0.
    for (Dword d : {Dword{1, 0}, Dword{2, 0}, Dword{3, 0xDEADBEEF}, Dword{99, 0}}) {
        uint32_t v = 7;
        EXPECT_TRUE(job.GetDwordValue(d.id, v));
        EXPECT_EQ(v, d.value) << d.id;
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(job.GetBinaryValue(4, bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b', 0, 'c', 0, 0, 0}));  // 2n + 2
    CKString text;
    EXPECT_TRUE(job.GetStringValue(4, text));
    EXPECT_EQ(text, CKString(u"abc"));
    EXPECT_TRUE(job.GetStringValue(5, text));  // one byte: empty text
    EXPECT_EQ(text, CKString(u""));
    EXPECT_TRUE(job.GetBinaryValue(98, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(job.ReleaseJobRecord());
    EXPECT_FALSE(job.ReleaseJobRecord());
}

TEST(PerJobData, ModulesOfOneProcessShareATablePerNameValue) {
    VirtualizedPDevJobDataMgr plugin(VirtualizedPDevJobDataMgr::kNoDeviceContext, FakePrinter(0x20), kXps, 1);
    plugin.SetDwordValue(41, 1234);
    {
        // Another module of the process (same name value, same printer handle).
        VirtualizedPDevJobDataMgr provider(VirtualizedPDevJobDataMgr::kNoDeviceContext, FakePrinter(0x20), kXps, 1);
        uint32_t v = 0;
        provider.GetDwordValue(41, v);
        EXPECT_EQ(v, 1234u);
    }
    // Another name value, another printer: their own tables and bags.
    VirtualizedPDevJobDataMgr otherValue(VirtualizedPDevJobDataMgr::kNoDeviceContext, FakePrinter(0x20), kXps, 0);
    VirtualizedPDevJobDataMgr otherPrinter(VirtualizedPDevJobDataMgr::kNoDeviceContext, FakePrinter(0x21), kXps, 1);
    for (VirtualizedPDevJobDataMgr* other : {&otherValue, &otherPrinter}) {
        uint32_t v = 5;
        other->GetDwordValue(41, v);
        EXPECT_EQ(v, 0u);
    }
    EXPECT_TRUE(plugin.ReleaseJobRecord());
}

TEST(PerJobData, GdiPathWithoutTheEscapesGivesFalse) {
    HDC dc = plat::CreateDCW(u"Queue without a renderer");
    VirtualizedPDevJobDataMgr job(dc, FakePrinter(0x30), 0, 0);
    ASSERT_TRUE(job.IsVirtualised());
    job.SetDwordValue(3, 9);
    uint32_t v = 7;
    EXPECT_FALSE(job.GetDwordValue(3, v));
    EXPECT_EQ(v, 0u);
    std::vector<uint8_t> bytes{1};
    EXPECT_FALSE(job.GetBinaryValue(3, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(job.ReleaseJobRecord());
    plat::DeleteDC(dc);
    // A null device context: nothing registered, escapes fail.
    VirtualizedPDevJobDataMgr none(nullptr, FakePrinter(0x30), kXps, 0);
    EXPECT_FALSE(none.GetDwordValue(3, v));
}

TEST(DevmodeMarkers, OnlyOnAFullPublicPart) {
    std::vector<uint8_t> dm(220, 0);
    plat::DevModeView::InitializeFullSize(dm.data(), 0);
    for (size_t i = 0; i < 64; ++i)
        dm[i] = dm[102 + i] = 'Z';
    EXPECT_FALSE(HasDevmodeMarker(dm.data(), dm.size()));
    EXPECT_TRUE(SetDevmodeMarker(dm.data(), dm.size()));
    EXPECT_EQ(plat::DevModeView(dm.data(), dm.size()).Dword(plat::DevModeLayout::kDisplayFrequency), 4321u);
    EXPECT_TRUE(HasDevmodeMarker(dm.data(), dm.size()));
    EXPECT_TRUE(ClearDevmodeMarker(dm.data(), dm.size()));
    EXPECT_FALSE(HasDevmodeMarker(dm.data(), dm.size()));
    EXPECT_TRUE(TerminateDevmodeNames(dm.data(), dm.size()));
    EXPECT_EQ(dm[62], 0);
    EXPECT_EQ(dm[63], 0);
    EXPECT_EQ(dm[164], 0);
    EXPECT_EQ(dm[61], 'Z');

    // Short buffers, dmSize below 220, null: left alone, tests false.
    std::vector<uint8_t> small = dm;
    small[68] = 200;
    SetDevmodeMarker(dm.data(), dm.size());
    for (auto [bytes, length] : {std::pair<uint8_t*, size_t>{dm.data(), 219}, {small.data(), small.size()},
                                 {nullptr, 220}}) {
        EXPECT_FALSE(HasDevmodeMarker(bytes, length));
        EXPECT_FALSE(SetDevmodeMarker(bytes, length));
        EXPECT_FALSE(ClearDevmodeMarker(bytes, length));
        EXPECT_FALSE(TerminateDevmodeNames(bytes, length));
    }
    EXPECT_TRUE(HasDevmodeMarker(dm.data(), dm.size()));
}
