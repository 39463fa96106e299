// The walk-up install listener of DeviceDiscovery.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "netio/common/IPAddress.h"
#include "netio/common/NetioPorts.h"
#include "netio/discovery/DeviceDiscovery.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr const char16_t* kDiscoveryKey = u"Software\\Kovra\\utility\\discovery";

bool SendsLogonName() {
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kDiscoveryKey), 0x20019))
            return key.GetLongValue(u"WalkupSendsLogonName", 0) == 1;
    } catch (...) {
    }
    return false;
}

// The user name of the reply, in the single-byte code page.
std::string ReplyUserName() {
    if (SendsLogonName()) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name &&
            *found->pw_name) {
            const ByteBuffer bytes = CKString::FromUtf8(found->pw_name).Left(256).GetAsMultiByte();
            return std::string(reinterpret_cast<const char*>(bytes.getLpbyte()));
        }
    }
    return "WalkupInstall";
}

// The message type between the first "<type>" and the first "</type>";
// -1 when either tag is missing or the text between is no number.
int MessageType(const std::string& text) {
    const size_t open = text.find("<type>");
    const size_t close = text.find("</type>");
    if (open == std::string::npos || close == std::string::npos || close < open + 6) return -1;
    const std::string number = text.substr(open + 6, close - open - 6);
    if (number.empty() || number.size() > 6) return -1;
    int value = 0;
    for (char c : number) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

bool DeviceDiscovery::WalkupSourceAllowed(const CKString& source) {
    const uint64_t now = plat::GetTickCount64() / 1000;
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    for (auto& entry : m_walkupSources) {
        if (entry.first == source) {
            if (now - entry.second < kWalkupIdentifyIntervalSeconds) return false;
            entry.second = now;
            return true;
        }
    }
    if (m_walkupSources.size() >= kWalkupSourceTable) {
        // Forget the oldest entry.
        size_t oldest = 0;
        for (size_t i = 1; i < m_walkupSources.size(); ++i)
            if (m_walkupSources[i].second < m_walkupSources[oldest].second) oldest = i;
        if (now - m_walkupSources[oldest].second < kWalkupIdentifyIntervalSeconds) return false;  // flood: wait
        m_walkupSources.erase(m_walkupSources.begin() + static_cast<std::ptrdiff_t>(oldest));
    }
    m_walkupSources.emplace_back(source, now);
    return true;
}

bool DeviceDiscovery::ParseWalkupMessage(const uint8_t* bytes, size_t length, int& type) {
    type = -1;
    if (!bytes || length <= 9) return false;
    const std::string text(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), length));
    if (text.size() < 6 || std::memcmp(text.data(), "kovra\x01", 6) != 0) return false;
    type = MessageType(text);
    return type == 0 || type == 2;
}

bool DeviceDiscovery::HandleWalkupDatagram(int socket, const uint8_t* bytes, size_t length, const sockaddr* source) {
    // Length, magic and type first: nothing else is done for a datagram
    // that is not a walk-up message.
    int type = -1;
    if (!ParseWalkupMessage(bytes, length, type)) return false;
    const CKString address = CIPAddress::ConvertSockaddrToStr(source, CIPAddress::kNumericHost);
    if (address.IsEmpty()) return false;
    if (!WalkupSourceAllowed(address)) return false;

    PrintingDevice candidate(address);
    candidate.SetDiscoveryType(PrintingDevice::DISCOVERY_WALKUP);
    CKString host;
    if (CIPAddress::ConvertIPAddressToDNS(address, host)) candidate.SetHostName(host);
    if (!ValidateNetworkPrinter(candidate)) return false;
    std::vector<PrintingDevice> one{candidate};
    m_models.ValidateDiscoveredPrintingDevices(one);
    if (one.empty()) return false;

    if (type == 0) {
        // The reply goes to the address just identified.
        std::string reply = "kovra";
        reply += '\x01';
        reply += '\x03';
        reply += "3<type>1</type><user>";
        reply += ReplyUserName();
        reply += "</user>";
        reply += '\0';
        CIPAddress to(address, false);
        sockaddr* sa = to.GetSockAddr();
        if (!sa) return false;
        to.SetPortW(NetioPorts::WalkupReplyPort());
        if (sa->sa_family == AF_INET)
            ::sendto(socket, reply.data(), reply.size(), MSG_NOSIGNAL, sa, sizeof(sockaddr_in));
        return false;
    }
    SendNotificationsToCallback(DISCOVERY_WALKUP_REQUEST, one.front());
    return true;
}

void DeviceDiscovery::ListenForWalkup() {
    std::shared_ptr<plat::Event> stop;
    {
        OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
        stop = m_walkupStop;
    }
    if (!stop || stop->IsSet()) return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(NetioPorts::WalkupPort());
    local.sin_addr.s_addr = m_walkupAddress;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return;
    }
    bool end = false;
    while (!end && !stop->IsSet() && !Stopped()) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        uint8_t datagram[1473];
        sockaddr_in6 from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, datagram, sizeof datagram - 1, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                                     &fromLength);
        if (n <= 0 || static_cast<size_t>(n) > sizeof datagram - 1) continue;
        if (stop->IsSet()) break;
        end = HandleWalkupDatagram(fd, datagram, static_cast<size_t>(n), reinterpret_cast<sockaddr*>(&from));
    }
    ::close(fd);
}
