#pragma once
// NetworkInterfaces: the IPv4 networks this computer is attached to, each
// named as a location, and whether the public internet can be reached by
// name.
//
// The list comes from getifaddrs: per interface, in the system's order, the
// first IPv4 address with its mask; loopback and interfaces that are down
// are left out, and so is an address or mask of "0.0.0.0". It is read once
// and kept until Refresh; both run under the lock "NetworkInterfaces".
//
// CanUserAccessInternet resolves the host named by the machine setting
// HKLM "Software\Kovra\utility\network" "InternetProbeHost" (default
// kDefaultInternetProbeHost); nothing is sent to it. A name that is not a
// valid host name answers false without a lookup.

#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

struct _NetworkAttributes {
    CKString m_csIPAddress;   // dotted IPv4 address
    CKString m_csSubnetMask;  // dotted mask
    CKString m_csReserved1;   // left empty
    CKString m_csReserved2;   // left empty
};

class NetworkInterfaces {
public:
    static constexpr const char16_t* kSettingsKey = u"Software\\Kovra\\utility\\network";
    static constexpr const char16_t* kProbeHostValue = u"InternetProbeHost";
    static constexpr const char16_t* kDefaultInternetProbeHost = u"www.kovra.com";

    // One address of one interface, as the system lists them.
    struct RawAddress {
        std::string interfaceName;
        bool up = false;
        bool loopback = false;
        bool ipv4 = false;
        std::string address;  // dotted text (IPv4 only)
        std::string mask;
    };
    // Where the addresses come from (getifaddrs unless a test says otherwise);
    // false when they cannot be read.
    using AddressSource = std::function<bool(std::vector<RawAddress>&)>;

    virtual ~NetworkInterfaces() = default;

    static std::vector<_NetworkAttributes> GetInterfaces();
    static std::vector<_NetworkAttributes> Refresh();
    static std::vector<CKString> GetLocations();
    static bool CanUserAccessInternet();

    // The rule of the list applied to raw addresses.
    static std::vector<_NetworkAttributes> SelectInterfaces(const std::vector<RawAddress>& addresses);
    // "%s_%s" of the domain and the network address of address/mask; the
    // domain part is empty when it is; empty when the texts are no IPv4.
    static CKString MakeLocation(const CKString& domain, const _NetworkAttributes& network);
    // Test seam: null restores getifaddrs.
    static void SetAddressSourceForTesting(AddressSource source);
    static bool ReadSystemAddresses(std::vector<RawAddress>& addresses);

    static std::vector<_NetworkAttributes> m_Networks;
    static CriticalResource m_CriticalResource;
};
