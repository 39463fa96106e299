#include "netio/discovery/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

std::vector<_NetworkAttributes> NetworkInterfaces::m_Networks;
CriticalResource NetworkInterfaces::m_CriticalResource(u"NetworkInterfaces");

namespace {

NetworkInterfaces::AddressSource& Source() {
    static NetworkInterfaces::AddressSource source;
    return source;
}

std::string Dotted(const sockaddr* address) {
    if (!address || address->sa_family != AF_INET)
        return std::string();
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(address);
    return inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) ? std::string(text) : std::string();
}

bool IsHostName(const CKString& name) {
    if (name.IsEmpty() || name.GetLength() > 253)
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
              c == u'-'))
            return false;
    }
    return name[0] != u'-' && name[0] != u'.';
}

}  // namespace

bool NetworkInterfaces::ReadSystemAddresses(std::vector<RawAddress>& addresses) {
    addresses.clear();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        RawAddress raw;
        raw.interfaceName = a->ifa_name ? a->ifa_name : "";
        raw.up = (a->ifa_flags & IFF_UP) != 0;
        raw.loopback = (a->ifa_flags & IFF_LOOPBACK) != 0;
        raw.ipv4 = a->ifa_addr && a->ifa_addr->sa_family == AF_INET;
        if (raw.ipv4) {
            raw.address = Dotted(a->ifa_addr);
            raw.mask = Dotted(a->ifa_netmask);
        }
        addresses.push_back(raw);
    }
    freeifaddrs(list);
    return true;
}

std::vector<_NetworkAttributes> NetworkInterfaces::SelectInterfaces(const std::vector<RawAddress>& addresses) {
    std::vector<_NetworkAttributes> result;
    std::vector<std::string> seen;
    for (const RawAddress& a : addresses) {
        if (!a.ipv4 || a.loopback || !a.up)
            continue;
        bool already = false;
        for (const auto& name : seen)
            already = already || name == a.interfaceName;
        if (already)
            continue;  // further addresses of the same interface
        seen.push_back(a.interfaceName);
        if (a.address.empty() || a.mask.empty() || a.address == "0.0.0.0" || a.mask == "0.0.0.0")
            continue;
        _NetworkAttributes n;
        n.m_csIPAddress = CKString::FromUtf8(a.address);
        n.m_csSubnetMask = CKString::FromUtf8(a.mask);
        result.push_back(n);
    }
    return result;
}

void NetworkInterfaces::SetAddressSourceForTesting(AddressSource source) {
    OwnedCriticalResource lock(m_CriticalResource, __FILE__, __LINE__);
    Source() = std::move(source);
}

std::vector<_NetworkAttributes> NetworkInterfaces::GetInterfaces() {
    OwnedCriticalResource lock(m_CriticalResource, __FILE__, __LINE__);
    if (m_Networks.empty()) {
        std::vector<RawAddress> raw;
        const bool read = Source() ? Source()(raw) : ReadSystemAddresses(raw);
        if (read)
            m_Networks = SelectInterfaces(raw);
    }
    return m_Networks;
}

std::vector<_NetworkAttributes> NetworkInterfaces::Refresh() {
    // The list is emptied under the lock, so that no reader sees it half gone.
    OwnedCriticalResource lock(m_CriticalResource, __FILE__, __LINE__);
    m_Networks.clear();
    return GetInterfaces();
}

CKString NetworkInterfaces::MakeLocation(const CKString& domain, const _NetworkAttributes& network) {
    in_addr address{}, mask{};
    if (inet_pton(AF_INET, network.m_csIPAddress.ToUtf8().c_str(), &address) != 1 ||
        inet_pton(AF_INET, network.m_csSubnetMask.ToUtf8().c_str(), &mask) != 1)
        return CKString();
    in_addr net{};
    net.s_addr = address.s_addr & mask.s_addr;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &net, text, sizeof text);
    return KovraUtilities::formatString(u"%s_%s", domain, CKString(text));
}

std::vector<CKString> NetworkInterfaces::GetLocations() {
    CKString domain;
    if (!User::GetCurrentUsersDomain(domain))
        domain.Empty();
    std::vector<CKString> locations;
    for (const _NetworkAttributes& n : GetInterfaces()) {
        const CKString location = MakeLocation(domain, n);
        if (!location.IsEmpty())
            locations.push_back(location);
    }
    return locations;
}

bool NetworkInterfaces::CanUserAccessInternet() {
    CKString host = kDefaultInternetProbeHost;
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, kSettingsKey, plat::KEY_READ)) {
            const CKString configured = key.GetStringValue(kProbeHostValue, CKString());
            if (!configured.IsBlank())
                host = configured;
        }
    } catch (...) {
    }
    host.Trim();
    if (!IsHostName(host))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    const int rc = getaddrinfo(host.ToUtf8().c_str(), nullptr, &hints, &result);
    if (result)
        freeaddrinfo(result);
    return rc == 0;
}
