#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "netio/common/IPAddress.h"

namespace {

uint32_t Net(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

TEST(IPAddress, EmptyTextIsTheUnspecifiedAddress) {
    CIPAddress::LoadWinsock2Lib();
    CIPAddress v4only(CKString(), true);
    EXPECT_EQ(v4only.GetText(), u"0.0.0.0");
    EXPECT_EQ(v4only.GetIPVer(), IP_VERSION_4);
    CIPAddress any(CKString(u""), false);
    if (CIPAddress::IP_VER == IP_VERSION_6) {
        EXPECT_EQ(any.GetText(), u"::");
        EXPECT_EQ(any.GetIPVer(), IP_VERSION_6);
    } else {
        EXPECT_EQ(any.GetText(), u"0.0.0.0");
    }
}

TEST(IPAddress, LiteralsResolveToTheirFamily) {
    CIPAddress v4(CKString(u"127.0.0.7"), false);
    ASSERT_NE(v4.GetSockAddr(), nullptr);
    EXPECT_EQ(v4.GetIPVer(), IP_VERSION_4);
    EXPECT_EQ(v4.GetSizeOfSockAddr(), 16u);
    v4.SetPortW(1161);
    EXPECT_EQ(v4.GetPort(), 1161);
    CIPAddress v6(CKString(u"::1"), false);
    ASSERT_NE(v6.GetSockAddr(), nullptr);
    EXPECT_EQ(v6.GetIPVer(), IP_VERSION_6);
    EXPECT_EQ(v6.GetSizeOfSockAddr(), 28u);
    EXPECT_FALSE(v6.IsV4Mapped());
    CIPAddress mapped(CKString(u"::ffff:10.1.2.3"), false);
    EXPECT_TRUE(mapped.IsV4Mapped());
    CIPAddress bad(CKString(u"no-such-host.invalid"), false);
    EXPECT_EQ(bad.GetSockAddr(), nullptr);
}

TEST(IPAddress, AddrStrIsCachedOnTheObject) {
    CIPAddress a(CKString(u"127.0.0.1"), false);
    EXPECT_EQ(a.GetAddrStr(nullptr, CIPAddress::kNumericHost), u"127.0.0.1");
    // The text of the first call stays, whatever the later flags ask.
    EXPECT_EQ(a.GetAddrStr(nullptr, CIPAddress::kNameRequired), u"127.0.0.1");
    CIPAddress copy(a);
    EXPECT_EQ(copy.GetAddrStr(nullptr, CIPAddress::kNameRequired), u"127.0.0.1");
}

TEST(IPAddress, ValidateIPv4Format) {
    const struct {
        const char16_t* text;
        bool zeroLast;
        bool valid;
    } cases[] = {
        {u"10.1.2.3", false, true},    {u"0.1.2.3", true, false},    {u"10.1.2.0", false, false},
        {u"10.1.2.0", true, true},     {u"10.1.2", false, false},    {u"10..2.3", false, false},
        {u"10.1.2.256", false, false}, {u"255.255.255.255", false, true}, {u"0x0A.1.2.3", false, false},
        {u"10,6.1.2.3", false, false}, {u"10.1.2.3.4", false, false}, {u"", false, false},
        {u" 10.1.2.3", false, false},  {u"1e1.1.2.3", false, false},  {u"-1.1.2.3", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CIPAddress::ValidateIPFormat(CKString(c.text), IP_VERSION_4, c.zeroLast), c.valid)
            << CKString(c.text).ToUtf8();
    EXPECT_TRUE(CIPAddress::ValidateIPFormat(CKString(u"localhost"), IP_VERSION_UNKNOWN, false));
    EXPECT_TRUE(CIPAddress::ValidateIPFormat(CKString(u"::1"), IP_VERSION_6, false));
    EXPECT_FALSE(CIPAddress::ValidateIPFormat(CKString(u"no-such-host.invalid"), IP_VERSION_UNKNOWN, false));
}

TEST(IPAddress, SweepRangeMovesOnlyTheLastOctet) {
    uint32_t first = 0, last = 0;
    ASSERT_TRUE(CIPAddress::GetBroadcastSweepRange(u"192.168.1.77", u"255.255.255.0", first, last));
    EXPECT_EQ(first, Net("192.168.1.1"));
    EXPECT_EQ(last, Net("192.168.1.254"));
    ASSERT_TRUE(CIPAddress::GetBroadcastSweepRange(u"192.168.1.77", u"255.255.0.0", first, last));
    EXPECT_EQ(first, Net("192.168.0.1"));
    EXPECT_EQ(last, Net("192.168.255.254"));
    EXPECT_FALSE(CIPAddress::GetBroadcastSweepRange(u"", u"255.255.0.0", first, last));
    EXPECT_FALSE(CIPAddress::GetBroadcastSweepRange(u"::1", u"255.255.0.0", first, last));
}

TEST(IPAddress, BroadcastOrMulticast) {
    EXPECT_EQ(CIPAddress::CreateBroadcastOrMulticast(u"192.168.1.77", u"255.255.255.0"), u"192.168.1.255");
    EXPECT_EQ(CIPAddress::CreateBroadcastOrMulticast(u"10.20.30.40", u"255.0.0.0"), u"10.255.255.255");
    EXPECT_EQ(CIPAddress::CreateBroadcastOrMulticast(u"fe80::1", u""), u"ff02::1");
    EXPECT_EQ(CIPAddress::CreateBroadcastOrMulticast(u"::ffff:192.168.1.77", u"::ffff:255.255.255.0"),
              u"192.168.1.255");
    EXPECT_TRUE(CIPAddress::CreateBroadcastOrMulticast(u"192.168.1.77", u"").IsEmpty());
    EXPECT_TRUE(CIPAddress::CreateBroadcastOrMulticast(u"", u"255.0.0.0").IsEmpty());
    EXPECT_TRUE(CIPAddress::CreateBroadcastOrMulticast(u"192.168.1.77", u"::1").IsEmpty());
}

TEST(IPAddress, WrapIPv6Urls) {
    CKString url(u"http://fe80::1%1/path/x");
    EXPECT_TRUE(CIPAddress::WrapIPv6URLIfNeeded(&url));
    EXPECT_EQ(url, u"http://[fe80::1%251]/path/x");
    CKString v6(u"https://::1/ipp");
    EXPECT_TRUE(CIPAddress::WrapIPv6URLIfNeeded(&v6));
    EXPECT_EQ(v6, u"https://[::1]/ipp");
    // A URL in the query neither moves the host nor is rewritten.
    CKString query(u"https://fe80::2/go?next=http://fe80::2/x");
    EXPECT_TRUE(CIPAddress::WrapIPv6URLIfNeeded(&query));
    EXPECT_EQ(query, u"https://[fe80::2]/go?next=http://fe80::2/x");
    // The HTTP client's bare hosts.
    CKString bare(u"fe80::1%eth0");
    EXPECT_TRUE(CIPAddress::WrapIPv6URLIfNeeded(&bare));
    EXPECT_EQ(bare, u"[fe80::1%25eth0]");
    for (const char16_t* same : {u"http://127.0.0.1/x", u"http://localhost/x", u"", u"[::1]", u"10.0.0.5",
                                 u"printer.example:8080", u"https://10.0.0.5/?h=http://fe80::1/"}) {
        CKString u(same);
        EXPECT_FALSE(CIPAddress::WrapIPv6URLIfNeeded(&u));
        EXPECT_EQ(u, same);
    }
}

TEST(IPAddress, GetLongInNetworkOrder) {
    EXPECT_EQ(CIPAddress::GetLong(u"10.1.2.3"), Net("10.1.2.3"));
    EXPECT_EQ(CIPAddress::GetLong(u"::ffff:10.1.2.3"), Net("10.1.2.3"));
    EXPECT_EQ(CIPAddress::GetLong(u"::1"), 0u);
    EXPECT_EQ(CIPAddress::GetLong(u"no-such-host.invalid"), 0u);
    EXPECT_EQ(CIPAddress::GetLong(u""), 0u);
}

TEST(IPAddress, ResetAndV4Mapping) {
    CIPAddress a(CKString(u"127.0.0.1"), false);
    a.Reset(0x7F000002u);
    EXPECT_EQ(a.GetText(), u"127.0.0.2");
    EXPECT_EQ(CIPAddress(CKString(u"127.0.0.2"), false).GetText(), u"127.0.0.2");
    sockaddr_in6 storage{};
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(161);
    in4->sin_addr.s_addr = Net("10.1.2.3");
    CIPAddress::ConvertToV4MappedAddressIfNeeded(reinterpret_cast<sockaddr*>(&storage));
    EXPECT_EQ(storage.sin6_family, AF_INET6);
    EXPECT_EQ(ntohs(storage.sin6_port), 161);
    EXPECT_EQ(CIPAddress::ConvertSockaddrToStr(reinterpret_cast<sockaddr*>(&storage), CIPAddress::kNumericHost),
              u"::ffff:10.1.2.3");
}

TEST(IPAddress, NamesAndAddresses) {
    CKString address;
    EXPECT_TRUE(CIPAddress::ConvertDNSToIPAddress(u"localhost", address));
    EXPECT_EQ(address, u"127.0.0.1");
    EXPECT_FALSE(CIPAddress::ConvertDNSToIPAddress(u"", address));
    CKString name;
    EXPECT_TRUE(CIPAddress::ConvertIPAddressToDNS(u"127.0.0.1", name));
    EXPECT_FALSE(name.IsEmpty());
}

TEST(IPAddress, CacheStaysBounded) {
    CIPAddress::ClearCache();
    for (uint32_t i = 0; i < CIPAddress::kMaxCachedAddresses + 40; ++i) {
        CKString text;
        text.Format(u"127.1.%u.%u", i / 250, i % 250 + 1);
        CIPAddress a(text, false);
        EXPECT_NE(a.GetSockAddr(), nullptr);
    }
    // The oldest text was forgotten and resolves again as new.
    CIPAddress again(CKString(u"127.1.0.1"), false);
    EXPECT_EQ(again.GetText(), u"127.1.0.1");
}

TEST(IPAddress, PingLoopback) {
    CIPAddress a(CKString(u"127.0.0.1"), false);
    const auto outcome = a.PingWithOutcome(500, 2, CKString());
    if (outcome == CIPAddress::PingOutcome::kCannotPing) GTEST_SKIP() << "no right to ping here";
    EXPECT_EQ(outcome, CIPAddress::PingOutcome::kReplied);
    EXPECT_TRUE(a.Ping(500, 1, u"127.0.0.1"));
    // The destination is not the named replier.
    EXPECT_FALSE(a.Ping(150, 1, u"127.0.0.9"));
}

}  // namespace
