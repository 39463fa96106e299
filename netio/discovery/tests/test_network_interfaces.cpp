#include <gtest/gtest.h>

#include <atomic>

#include "netio/discovery/NetworkInterfaces.h"
#include "platform/registry/Registry.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

using Raw = NetworkInterfaces::RawAddress;

Raw V4(const char* name, const char* address, const char* mask, bool up = true, bool loopback = false) {
    Raw r;
    r.interfaceName = name;
    r.up = up;
    r.loopback = loopback;
    r.ipv4 = true;
    r.address = address;
    r.mask = mask;
    return r;
}

Raw V6(const char* name) {
    Raw r;
    r.interfaceName = name;
    r.up = true;
    return r;
}

struct SourceScope {
    explicit SourceScope(NetworkInterfaces::AddressSource s) {
        NetworkInterfaces::SetAddressSourceForTesting(std::move(s));
        NetworkInterfaces::Refresh();
    }
    ~SourceScope() {
        NetworkInterfaces::SetAddressSourceForTesting(nullptr);
        NetworkInterfaces::Refresh();
    }
};

TEST(NetworkInterfaces, FirstUsableIpv4AddressOfEachInterface) {
    const std::vector<Raw> raw = {
        V4("lo", "127.0.0.1", "255.0.0.0", true, true),
        V6("eth0"),
        V4("eth0", "192.168.1.77", "255.255.255.0"),
        V4("eth0", "192.168.2.5", "255.255.255.0"),  // a second address: ignored
        V4("eth1", "0.0.0.0", "0.0.0.0"),
        V4("eth1", "10.1.1.1", "255.0.0.0"),         // after an unusable first one: ignored
        V4("down0", "10.2.2.2", "255.255.0.0", false),
        V4("wlan0", "172.16.5.9", "255.255.240.0"),
    };
    const auto list = NetworkInterfaces::SelectInterfaces(raw);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(CKString(u"192.168.1.77"), list[0].m_csIPAddress);
    EXPECT_EQ(CKString(u"255.255.255.0"), list[0].m_csSubnetMask);
    EXPECT_TRUE(list[0].m_csReserved1.IsEmpty() && list[0].m_csReserved2.IsEmpty());
    EXPECT_EQ(CKString(u"172.16.5.9"), list[1].m_csIPAddress);
    EXPECT_TRUE(NetworkInterfaces::SelectInterfaces({V4("eth0", "0.0.0.0", "255.0.0.0")}).empty());

    EXPECT_EQ(CKString(u"CORP_192.168.1.0"), NetworkInterfaces::MakeLocation(u"CORP", list[0]));
    EXPECT_EQ(CKString(u"_172.16.0.0"), NetworkInterfaces::MakeLocation(CKString(), list[1]));
}

TEST(NetworkInterfaces, ListIsKeptUntilRefresh) {
    std::atomic<int> reads{0};
    std::vector<Raw> current = {V4("eth0", "192.168.1.77", "255.255.255.0")};
    SourceScope scope([&](std::vector<Raw>& out) {
        ++reads;
        out = current;
        return true;
    });
    const int before = reads;
    EXPECT_EQ(1u, NetworkInterfaces::GetInterfaces().size());
    current.push_back(V4("eth1", "10.0.0.2", "255.255.255.0"));
    EXPECT_EQ(1u, NetworkInterfaces::GetInterfaces().size());
    EXPECT_EQ(before, reads.load());
    EXPECT_EQ(2u, NetworkInterfaces::Refresh().size());
    EXPECT_EQ(2u, NetworkInterfaces::GetLocations().size());

    current.clear();
    EXPECT_TRUE(NetworkInterfaces::Refresh().empty());
    EXPECT_TRUE(NetworkInterfaces::GetLocations().empty());
}

TEST(NetworkInterfaces, SystemListHasNoLoopback) {
    NetworkInterfaces::Refresh();
    for (const auto& n : NetworkInterfaces::GetInterfaces()) {
        EXPECT_NE(CKString(u"0.0.0.0"), n.m_csIPAddress);
        EXPECT_NE(0, n.m_csIPAddress.Find(u"127."));
    }
}

TEST(NetworkInterfaces, InternetProbeResolvesTheConfiguredName) {
    plat::ScopedKovraRoot root;
    RegistryKey key =
        RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, NetworkInterfaces::kSettingsKey, plat::KEY_ALL_ACCESS);
    key.SetStringValue(NetworkInterfaces::kProbeHostValue, u"localhost");
    EXPECT_TRUE(NetworkInterfaces::CanUserAccessInternet());
    key.SetStringValue(NetworkInterfaces::kProbeHostValue, u"bad name!");
    EXPECT_FALSE(NetworkInterfaces::CanUserAccessInternet());
}

}  // namespace
