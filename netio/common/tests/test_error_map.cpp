#include <gtest/gtest.h>

#include <cerrno>
#include <netdb.h>
#include <thread>

#include "netio/common/ErrorMap.h"
#include "netio/common/KovraMap.h"
#include "netio/common/SocketErrors.h"
#include "platform/win/WinError.h"

namespace {

SKError Take() {
    SKError e;
    CErrorMap::GetInstance()->GetErrorObj(e);
    return e;
}

std::u16string TextOf(const SKError& e) { return std::u16string(e.text); }

TEST(ErrorMap, SingleInstance) { EXPECT_EQ(CErrorMap::GetInstance(), CErrorMap::GetInstance()); }

TEST(ErrorMap, NoCodeGivesZeroAndItsText) {
    Take();
    SKError e = Take();
    EXPECT_EQ(e.code, 0u);
    EXPECT_EQ(TextOf(e), u"The operation completed successfully.");
}

TEST(ErrorMap, GetErrorObjConsumesTheCode) {
    CErrorMap::GetInstance()->SetErrorCode(KERR_SNMP_NO_RESPONSE);
    SKError first = Take();
    EXPECT_EQ(first.code, 14005u);
    EXPECT_EQ(TextOf(first), u"The device did not answer the SNMP request in time.");
    EXPECT_EQ(Take().code, 0u);
}

TEST(ErrorMap, LaterCodeReplacesEarlierAndZeroClears) {
    CErrorMap::GetInstance()->SetErrorCode(14000);
    CErrorMap::GetInstance()->SetErrorCode(10060);
    SKError e = Take();
    EXPECT_EQ(e.code, 10060u);
    EXPECT_NE(TextOf(e).find(u"did not properly respond"), std::u16string::npos);
    CErrorMap::GetInstance()->SetErrorCode(14002);
    CErrorMap::GetInstance()->SetErrorCode(0);
    EXPECT_EQ(Take().code, 0u);
}

TEST(ErrorMap, CodesBelongToTheirThread) {
    Take();
    std::thread a([] {
        CErrorMap::GetInstance()->SetErrorCode(KERR_SNMP_NO_RESPONSE);
    });
    a.join();
    EXPECT_EQ(Take().code, 0u);
    uint32_t seenOnB = 1;
    std::thread b([&] {
        CErrorMap::GetInstance()->SetErrorCode(14003);
        seenOnB = Take().code;
    });
    CErrorMap::GetInstance()->SetErrorCode(14004);
    b.join();
    EXPECT_EQ(seenOnB, 14003u);
    EXPECT_EQ(Take().code, 14004u);
}

TEST(ErrorMap, UnknownCodeKeepsCodeWithEmptyText) {
    CErrorMap::GetInstance()->SetErrorCode(0x7ABCDEF1u);
    SKError e = Take();
    EXPECT_EQ(e.code, 0x7ABCDEF1u);
    EXPECT_EQ(e.text[0], 0);
}

TEST(ErrorMap, EveryLibraryAndSocketCodeHasAText) {
    for (uint32_t code : {14000u, 14002u, 14003u, 14004u, 14005u, 10035u, 10040u, 10047u, 10054u, 10060u, 10061u,
                          11001u})
        EXPECT_FALSE(CErrorMap::GetErrorText(code).IsEmpty()) << code;
    EXPECT_TRUE(CErrorMap::GetErrorText(14001).IsEmpty());
}

TEST(ErrorMap, SetCodeRecordsThePlatformLastError) {
    plat::SetLastError(plat::ERROR_ACCESS_DENIED);
    CErrorBase base;
    EXPECT_EQ(base.SetCode(), 5u);
    SKError e = Take();
    EXPECT_EQ(e.code, 5u);
    EXPECT_EQ(TextOf(e), u"Access is denied.");
}

TEST(SocketErrors, ErrnoAndResolverMapping) {
    const struct {
        int err;
        uint32_t code;
    } cases[] = {{0, 0},         {EAGAIN, 10035},        {EINTR, 10004},       {EMSGSIZE, 10040},
                 {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060},
                 {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065}, {EBADF, 10009},      {EXDEV, 10107}};
    for (const auto& c : cases) EXPECT_EQ(ErrnoToSocketError(c.err), c.code) << c.err;
    EXPECT_EQ(AddrInfoErrorToSocketError(EAI_NONAME), 11001u);
    EXPECT_EQ(AddrInfoErrorToSocketError(EAI_AGAIN), 11002u);
    EXPECT_EQ(AddrInfoErrorToSocketError(EAI_FAMILY), 10047u);
}

TEST(KovraMap, OrderedItemsByPosition) {
    CKovraMap<const char16_t*, int, CompareTCHAR> map;
    map.SetAt(u"beta", 2);
    map.SetAt(u"alpha", 1);
    map.SetAt(u"alphabet", 3);
    ASSERT_EQ(map.GetCount(), 3u);
    EXPECT_EQ(*map.GetItem(0), 1);
    EXPECT_EQ(*map.GetItem(1), 3);
    EXPECT_EQ(*map.GetItem(2), 2);
    EXPECT_EQ(map.GetItem(3), nullptr);
    CompareTCHAR less;
    EXPECT_TRUE(less(u"ab", u"abc"));
    EXPECT_FALSE(less(u"abc", u"ab"));
    EXPECT_FALSE(less(u"x", u"x"));
    EXPECT_TRUE(less(u"\u00e9", u"\uffff"));
}

}  // namespace
