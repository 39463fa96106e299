#include "netio/common/IPAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <unistd.h>

#include "toolbox/core/CriticalResource.h"

IP_VERSION CIPAddress::IP_VER = IP_VERSION_UNKNOWN;

namespace {

CriticalResource& AddressLock() {
    static CriticalResource lock(u"IPAddressResource");
    return lock;
}

// The bounded cache: texts in insertion order, oldest forgotten first.
struct AddressCache {
    std::map<CKString, CIPAddress> entries;
    std::deque<CKString> order;

    const CIPAddress* Find(const CKString& key) const {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    }
    void Set(const CKString& key, const CIPAddress& value) {
        auto it = entries.find(key);
        if (it != entries.end()) {
            it->second = value;
            return;
        }
        while (entries.size() >= CIPAddress::kMaxCachedAddresses && !order.empty()) {
            entries.erase(order.front());
            order.pop_front();
        }
        entries.emplace(key, value);
        order.push_back(key);
    }
};

AddressCache& Cache() {
    static AddressCache cache;
    return cache;
}

int ToSystemNameFlags(int flags) {
    int out = 0;
    if (flags & CIPAddress::kNumericHost) out |= NI_NUMERICHOST;
    if (flags & CIPAddress::kNameRequired) out |= NI_NAMEREQD;
    return out;
}

// getnameinfo over a socket address; false when it fails.
bool NameInfo(const sockaddr* address, socklen_t size, int flags, CKString& text) {
    char host[1025];
    if (::getnameinfo(address, size, host, sizeof host, nullptr, 0, ToSystemNameFlags(flags)) != 0) return false;
    text = CKString::FromUtf8(host);
    return true;
}

bool IsMapped(const sockaddr_in6& in6) {
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(in6.sin6_addr.s6_addr, prefix, 12) == 0;
}

// Text rules shared by GetAddrStr and ConvertSockaddrToStr. `nameFailed`
// tells that the system lookup itself failed (which leaves an object's
// cached name as it was).
CKString SockaddrText(const sockaddr* address, int flags, bool& nameFailed) {
    nameFailed = false;
    CKString text;
    if (!address) return text;
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (NameInfo(address, sizeof(sockaddr_in6), flags, text)) return text;
        if (IsMapped(*in6)) {
            sockaddr_in in4{};
            in4.sin_family = AF_INET;
            std::memcpy(&in4.sin_addr, in6->sin6_addr.s6_addr + 12, 4);
            if (NameInfo(reinterpret_cast<const sockaddr*>(&in4), sizeof in4, flags, text)) return text;
            return CKString();
        }
        nameFailed = true;
        return CKString();
    }
    if (address->sa_family == AF_INET) {
        if (NameInfo(address, sizeof(sockaddr_in), flags, text)) return text;
        nameFailed = true;
        return CKString();
    }
    return text;
}

bool DecimalOctet(const CKString& part, int low, int& value) {
    if (part.IsEmpty() || part.GetLength() > 3) return false;
    value = 0;
    for (int i = 0; i < part.GetLength(); ++i) {
        const char16_t c = part.c_str()[i];
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c - u'0');
    }
    return value >= low && value <= 255;
}

uint16_t IcmpChecksum(const unsigned char* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (length & 1) sum += static_cast<uint32_t>(data[length - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// ---------------------------------------------------------------- objects

CIPAddress::CIPAddress() { std::memset(&m_addr, 0, sizeof m_addr); }

CIPAddress::CIPAddress(const CKString& given, bool ipv4Only) {
    std::memset(&m_addr, 0, sizeof m_addr);
    CKString key = given;
    if (key.IsBlank()) key = u"0";
    if (key == u"0" && ipv4Only) key = u"0.0.0.0";

    OwnedCriticalResource owner(AddressLock(), __FILE__, __LINE__, false);
    if (!ipv4Only) {
        if (const CIPAddress* cached = Cache().Find(key)) {
            CopyFrom(*cached);
            return;
        }
    }
    LoadWinsock2Lib();
    if (ipv4Only) {
        m_csAddress = key == u"0" ? CKString(u"0.0.0.0") : key;
        m_eIPVersion = IP_VERSION_4;
        Resolve();
        return;
    }
    m_eIPVersion = IP_VER == IP_VERSION_6 ? IP_VERSION_6 : IP_VERSION_4;
    m_csAddress = key;
    if (key == u"0") m_csAddress = m_eIPVersion == IP_VERSION_6 ? u"::" : u"0.0.0.0";
    Resolve();
    Cache().Set(key, *this);
}

CIPAddress::CIPAddress(const CIPAddress& other) { CopyFrom(other); }

CIPAddress& CIPAddress::operator=(const CIPAddress& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

void CIPAddress::CopyFrom(const CIPAddress& other) {
    m_csAddress = other.m_csAddress;
    m_csName = other.m_csName;
    m_eIPVersion = other.m_eIPVersion;
    std::memset(&m_addr, 0, sizeof m_addr);
    if (other.m_bResolved) std::memcpy(&m_addr, &other.m_addr, sizeof m_addr);
    m_bResolved = other.m_bResolved;
    m_bNameCached = other.m_bNameCached;
}

bool CIPAddress::Resolve() {
    m_bResolved = true;
    std::memset(&m_addr, 0, sizeof m_addr);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = m_eIPVersion == IP_VERSION_6 ? AF_UNSPEC : AF_INET;
    addrinfo* found = nullptr;
    const std::string host = m_csAddress.ToUtf8();
    if (::getaddrinfo(host.c_str(), "0", &hints, &found) != 0 || !found) {
        m_bResolved = false;
        return false;
    }
    const addrinfo* first = found;
    bool ok = false;
    if (first->ai_family == AF_INET6 && first->ai_addrlen <= kSockAddrSize) {
        std::memcpy(&m_addr, first->ai_addr, first->ai_addrlen);
        ok = true;
    } else if (first->ai_family == AF_INET && first->ai_addrlen <= kSockAddrSize) {
        std::memcpy(&m_addr, first->ai_addr, first->ai_addrlen);
        if (m_eIPVersion == IP_VERSION_6) m_eIPVersion = IP_VERSION_4;
        ok = true;
    }
    ::freeaddrinfo(found);
    if (!ok) {
        m_bResolved = false;
        std::memset(&m_addr, 0, sizeof m_addr);
        return false;
    }
    m_addr.in4.sin_port = 0;
    bool failed = false;
    CKString numeric = SockaddrText(&m_addr.sa, kNumericHost, failed);
    if (!numeric.IsEmpty()) m_csAddress = numeric;
    return true;
}

sockaddr* CIPAddress::GetSockAddr() {
    if (!m_bResolved && !Resolve()) return nullptr;
    return &m_addr.sa;
}

void CIPAddress::SetSockAddr(const sockaddr* address, bool setText) {
    std::memset(&m_addr, 0, sizeof m_addr);
    if (address) std::memcpy(&m_addr, address, address->sa_family == AF_INET6 ? 28 : 16);
    m_bResolved = true;
    m_bNameCached = false;
    if (setText) {
        bool failed = false;
        m_csAddress = SockaddrText(&m_addr.sa, kNumericHost, failed);
    }
}

CKString CIPAddress::GetAddrStr(const sockaddr* address, int flags) {
    if (m_bNameCached) return m_csName;
    if (address) {
        bool failed = false;
        return SockaddrText(address, flags, failed);
    }
    const sockaddr* own = GetSockAddr();
    m_bNameCached = true;
    bool failed = false;
    CKString text = SockaddrText(own, flags, failed);
    if (!failed) m_csName = text;
    return text;
}

void CIPAddress::SetPortW(unsigned short port) {
    if (m_addr.sa.sa_family == AF_INET)
        m_addr.in4.sin_port = htons(port);
    else if (m_addr.sa.sa_family == AF_INET6)
        m_addr.in6.sin6_port = htons(port);
}

unsigned short CIPAddress::GetPort() const {
    if (m_addr.sa.sa_family == AF_INET) return ntohs(m_addr.in4.sin_port);
    if (m_addr.sa.sa_family == AF_INET6) return ntohs(m_addr.in6.sin6_port);
    return 0;
}

bool CIPAddress::IsV4Mapped() const { return m_addr.sa.sa_family == AF_INET6 && IsMapped(m_addr.in6); }

void CIPAddress::ConvertToV4MappedAddressIfNeeded(sockaddr* address) {
    if (!address || address->sa_family != AF_INET) return;
    sockaddr_in in4;
    std::memcpy(&in4, address, sizeof in4);
    sockaddr_in6 in6{};
    in6.sin6_family = AF_INET6;
    in6.sin6_port = in4.sin_port;
    in6.sin6_addr.s6_addr[10] = 0xFF;
    in6.sin6_addr.s6_addr[11] = 0xFF;
    std::memcpy(in6.sin6_addr.s6_addr + 12, &in4.sin_addr, 4);
    in6.sin6_scope_id = 0;
    std::memcpy(address, &in6, sizeof in6);
}

void CIPAddress::Reset(const CKString& text) {
    OwnedCriticalResource owner(AddressLock(), __FILE__, __LINE__, false);
    m_csAddress = text == u"0" ? CKString(u"0.0.0.0") : text;
    m_bResolved = false;
    m_bNameCached = false;
    m_csName.Empty();
    Resolve();
    Cache().Set(text, *this);
}

void CIPAddress::Reset(uint32_t hostOrderAddress) {
    CKString text;
    text.Format(u"%u.%u.%u.%u", hostOrderAddress >> 24 & 0xFF, hostOrderAddress >> 16 & 0xFF,
                hostOrderAddress >> 8 & 0xFF, hostOrderAddress & 0xFF);
    Reset(text);
}

uint32_t CIPAddress::GetLong() const { return GetLong(m_csAddress); }

// ---------------------------------------------------------------- statics

bool CIPAddress::LoadWinsock2Lib() {
    if (IP_VER == IP_VERSION_UNKNOWN) {
        const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
        if (fd < 0) {
            IP_VER = IP_VERSION_4;
        } else {
            ::close(fd);
            IP_VER = IP_VERSION_6;
        }
    }
    return true;
}

bool CIPAddress::InitPingDLLs() { return true; }

void CIPAddress::ClearCache() {
    OwnedCriticalResource owner(AddressLock(), __FILE__, __LINE__, false);
    Cache().entries.clear();
    Cache().order.clear();
}

CKString CIPAddress::ConvertSockaddrToStr(const sockaddr* address, int flags) {
    LoadWinsock2Lib();
    bool failed = false;
    return SockaddrText(address, flags, failed);
}

uint32_t CIPAddress::GetLong(const CKString& text) {
    if (text.IsEmpty()) return 0;
    CIPAddress address(text, false);
    const sockaddr* sa = address.GetSockAddr();
    if (!sa) return 0;
    uint32_t value = 0;
    if (sa->sa_family == AF_INET) {
        std::memcpy(&value, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, 4);
    } else if (sa->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
        if (!IsMapped(*in6)) return 0;
        std::memcpy(&value, in6->sin6_addr.s6_addr + 12, 4);
    }
    return value;
}

CKString CIPAddress::GetSingleIPv4HostInterface() {
    LoadWinsock2Lib();
    char host[256];
    if (::gethostname(host, sizeof host) != 0) return CKString();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return CKString();
    CKString result;
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET) continue;
        if (it->ifa_flags & IFF_LOOPBACK) continue;
        if (!(it->ifa_flags & IFF_UP)) continue;
        result = ConvertSockaddrToStr(it->ifa_addr, kNumericHost);
        break;
    }
    ::freeifaddrs(list);
    return result;
}

bool CIPAddress::ValidateIPFormat(const CKString& text, IP_VERSION version, bool zeroLastOctet) {
    if (text.IsBlank()) return false;
    if (version == IP_VERSION_4) {
        const std::vector<CKString> parts = text.Tokenize(u'.');
        if (parts.size() != 4) return false;
        int value = 0;
        if (!DecimalOctet(parts[0], 1, value)) return false;
        if (!DecimalOctet(parts[1], 0, value) || !DecimalOctet(parts[2], 0, value)) return false;
        return DecimalOctet(parts[3], zeroLastOctet ? 0 : 1, value);
    }
    CIPAddress address(text, false);
    return address.GetSockAddr() != nullptr;
}

bool CIPAddress::WrapIPv6URLIfNeeded(CKString* url) {
    if (!url || url->IsBlank()) return false;
    CKString lower = *url;
    lower.MakeLower();
    // The scheme is taken only where it begins the text: a URL whose query
    // holds another URL keeps its own host.
    int start = 0;
    if (lower.Left(7) == u"http://")
        start = 7;
    else if (lower.Left(8) == u"https://")
        start = 8;
    int end = url->Find(u'/', start);
    if (end < 0) end = url->GetLength();
    const CKString host = url->Mid(start, end - start);
    if (host.IsBlank()) return false;
    // Only a numeric IPv6 host (with or without a zone) is wrapped; the
    // zone may be named or numbered, so the literal itself is tested.
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.ToUtf8().c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    ::freeaddrinfo(found);
    CKString wrapped;
    wrapped.Format(u"[%s]", host.c_str());
    wrapped.Replace(u"%", u"%25");
    // The host is replaced where it stands; the same text in the path or
    // the query is data and stays as it is.
    *url = url->Left(start) + wrapped + url->Mid(end);
    return true;
}

bool CIPAddress::ConvertIPAddressToDNS(const CKString& address, CKString& name) {
    if (!ValidateIPFormat(address, IP_VERSION_UNKNOWN, false)) return false;
    CIPAddress ip(address, false);
    name = ip.GetAddrStr(ip.GetSockAddr(), kNameRequired);
    return !name.IsEmpty();
}

bool CIPAddress::ConvertDNSToIPAddress(const CKString& name, CKString& address) {
    if (name.IsEmpty()) return false;
    CIPAddress ip(name, true);
    if (!ip.GetSockAddr()) {
        address.Empty();
        return false;
    }
    address = ip.GetAddrStr(ip.GetSockAddr(), kNumericHost);
    return !address.IsEmpty();
}

CKString CIPAddress::CreateBroadcastOrMulticast(const CKString& addressText, const CKString& maskText) {
    if (addressText.IsBlank()) return CKString();
    CIPAddress address(addressText, false);
    const sockaddr* sa = address.GetSockAddr();
    if (!sa) return CKString();
    CKString maskIn = maskText;
    if (sa->sa_family == AF_INET6 && maskIn.IsBlank()) maskIn = u"0";
    if (maskIn.IsBlank()) return CKString();
    CIPAddress mask(maskIn, false);
    const sockaddr* sm = mask.GetSockAddr();
    if (!sm) return CKString();
    auto dotted = [](uint32_t network) {
        in_addr a;
        a.s_addr = network;
        char buffer[INET_ADDRSTRLEN];
        ::inet_ntop(AF_INET, &a, buffer, sizeof buffer);
        return CKString(buffer);
    };
    auto v4 = [](const sockaddr* s) {
        uint32_t value = 0;
        if (s->sa_family == AF_INET)
            std::memcpy(&value, &reinterpret_cast<const sockaddr_in*>(s)->sin_addr, 4);
        else
            std::memcpy(&value, reinterpret_cast<const sockaddr_in6*>(s)->sin6_addr.s6_addr + 12, 4);
        return value;
    };
    if (sa->sa_family == AF_INET && sm->sa_family == AF_INET) return dotted(~v4(sm) | v4(sa));
    if (sa->sa_family == AF_INET6) {
        const bool bothMapped = IsMapped(*reinterpret_cast<const sockaddr_in6*>(sa)) && sm->sa_family == AF_INET6 &&
                                IsMapped(*reinterpret_cast<const sockaddr_in6*>(sm));
        if (bothMapped) return dotted(~v4(sm) | v4(sa));
        return CKString(u"ff02::1");
    }
    return CKString();
}

bool CIPAddress::GetBroadcastSweepRange(const CKString& addressText, const CKString& maskText, uint32_t& first,
                                        uint32_t& last) {
    if (addressText.IsBlank() || maskText.IsBlank()) return false;
    CIPAddress address(addressText, false);
    CIPAddress mask(maskText, false);
    if (!address.GetSockAddr() || !mask.GetSockAddr()) return false;
    if (address.GetIPVer() == IP_VERSION_6 || mask.GetIPVer() == IP_VERSION_6) return false;
    const uint32_t a = GetLong(addressText);
    const uint32_t m = GetLong(maskText);
    unsigned char low[4], high[4];
    const uint32_t lowValue = a & m, highValue = ~m | a;
    std::memcpy(low, &lowValue, 4);
    std::memcpy(high, &highValue, 4);
    low[3] = static_cast<unsigned char>(low[3] + 1);
    high[3] = static_cast<unsigned char>(high[3] - 1);
    std::memcpy(&first, low, 4);
    std::memcpy(&last, high, 4);
    return true;
}

// ---------------------------------------------------------------- ping

bool CIPAddress::Ping(uint32_t timeoutMs, int tries, const CKString& expectedReplier) {
    return PingWithOutcome(timeoutMs, tries, expectedReplier) == PingOutcome::kReplied;
}

CIPAddress::PingOutcome CIPAddress::PingWithOutcome(uint32_t timeoutMs, int tries, const CKString& expectedReplier) {
    if (!InitPingDLLs() || !GetSockAddr()) return PingOutcome::kNoReply;
    const bool v6 = m_addr.sa.sa_family == AF_INET6;
    const int family = v6 ? AF_INET6 : AF_INET;
    const int protocol = v6 ? static_cast<int>(IPPROTO_ICMPV6) : static_cast<int>(IPPROTO_ICMP);
    bool raw = false;
    int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        fd = ::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol);
        raw = true;
    }
    if (fd < 0) return PingOutcome::kCannotPing;
    FdCloser closer{fd};
    if (v6) {
        int hops = 255;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof hops);
    }

    // The replier that must answer: the destination, and when an expected
    // replier is named, the destination must be that one.
    if (!v6 && !expectedReplier.IsBlank()) {
        CIPAddress expected(expectedReplier, false);
        const sockaddr* e = expected.GetSockAddr();
        if (!e || e->sa_family != AF_INET ||
            reinterpret_cast<const sockaddr_in*>(e)->sin_addr.s_addr != m_addr.in4.sin_addr.s_addr)
            return PingOutcome::kNoReply;
    }

    static const char kPayload[] = "Kovra Driver Ping";
    const uint16_t ident = static_cast<uint16_t>(::getpid() & 0xFFFF);
    for (int attempt = 0; attempt < tries; ++attempt) {
        const uint16_t sequence = static_cast<uint16_t>(attempt + 1);
        unsigned char packet[8 + 17] = {};
        packet[0] = v6 ? static_cast<unsigned char>(ICMP6_ECHO_REQUEST) : static_cast<unsigned char>(ICMP_ECHO);
        packet[4] = static_cast<unsigned char>(ident >> 8);
        packet[5] = static_cast<unsigned char>(ident);
        packet[6] = static_cast<unsigned char>(sequence >> 8);
        packet[7] = static_cast<unsigned char>(sequence);
        std::memcpy(packet + 8, kPayload, 17);
        if (!v6) {
            const uint16_t sum = IcmpChecksum(packet, sizeof packet);
            packet[2] = static_cast<unsigned char>(sum >> 8);
            packet[3] = static_cast<unsigned char>(sum);
        }
        if (::sendto(fd, packet, sizeof packet, 0, &m_addr.sa, v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in)) < 0) {
            if (errno == EACCES || errno == EPERM) return PingOutcome::kCannotPing;
            continue;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            unsigned char reply[153];
            sockaddr_in6 from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (n <= 0) continue;
            size_t offset = 0;
            if (raw && !v6) offset = static_cast<size_t>(reply[0] & 0x0F) * 4;
            if (static_cast<size_t>(n) < offset + 8) continue;
            const unsigned char* icmp = reply + offset;
            const unsigned char wantType = v6 ? static_cast<unsigned char>(ICMP6_ECHO_REPLY) : static_cast<unsigned char>(ICMP_ECHOREPLY);
            if (icmp[0] != wantType) continue;
            // Datagram sockets get their identifier from the kernel.
            if (raw && (icmp[4] != (ident >> 8) || icmp[5] != (ident & 0xFF))) continue;
            if (icmp[6] != (sequence >> 8) || icmp[7] != (sequence & 0xFF)) continue;
            bool fromDestination = false;
            if (v6)
                fromDestination = std::memcmp(&from.sin6_addr, &m_addr.in6.sin6_addr, 16) == 0;
            else
                fromDestination = reinterpret_cast<sockaddr_in*>(&from)->sin_addr.s_addr == m_addr.in4.sin_addr.s_addr;
            if (fromDestination) return PingOutcome::kReplied;
        }
    }
    return PingOutcome::kNoReply;
}
