#pragma once
// CIPAddress: a device address as text (IPv4 or IPv6 literal, or a host
// name) with the socket address it resolves to, and the address helpers of
// the communications library.
//
// Construction from a text resolves it at once and keeps the result in a
// process-wide cache keyed by the caller's text (guarded by the lock
// "IPAddressResource"). The cache is bounded: past kMaxCachedAddresses
// texts the oldest entries are forgotten, so a device whose name moves to
// another address is found again; Reset replaces an entry at once.
//
// Flags of GetAddrStr and ConvertSockaddrToStr keep the platform's values
// (2 numeric host, 4 name required) and are translated here. The address
// family answered by GetAddresFamily is Linux's (AF_INET, AF_INET6): the
// socket calls take it as is.
//
// Ping sends ICMP echo requests through an ICMP datagram socket where the
// system allows it, else through a raw socket. When neither can be opened
// (no right to ping), PingWithOutcome says so (kCannotPing) and Ping answers
// false; callers that only want to skip unreachable devices go on unpinged.
//
// Objects are not thread-safe; each thread uses its own.

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

#include "toolbox/core/CKString.h"

enum IP_VERSION : int32_t {
    IP_VERSION_UNKNOWN = 0,
    IP_VERSION_4 = 1,
    IP_VERSION_6 = 2,
};

class CIPAddress {
public:
    static constexpr int kNumericHost = 2;   // NI_NUMERICHOST of the platform
    static constexpr int kNameRequired = 4;  // NI_NAMEREQD of the platform
    static constexpr size_t kSockAddrSize = 28;
    static constexpr size_t kMaxCachedAddresses = 256;

    enum class PingOutcome { kReplied, kNoReply, kCannotPing };

    CIPAddress();
    CIPAddress(const CKString& text, bool ipv4Only);
    CIPAddress(const CIPAddress& other);
    CIPAddress& operator=(const CIPAddress& other);
    ~CIPAddress() = default;

    // The socket address, resolved first when needed; null when it cannot be.
    sockaddr* GetSockAddr();
    void SetSockAddr(const sockaddr* address, bool setText);
    // The text of a socket address; null means this object's own address,
    // whose text is then kept and answered by every later call.
    CKString GetAddrStr(const sockaddr* address, int flags);
    const CKString& GetText() const noexcept { return m_csAddress; }

    IP_VERSION GetIPVer() const noexcept { return m_eIPVersion; }
    int GetAddresFamily() const noexcept { return m_eIPVersion == IP_VERSION_6 ? AF_INET6 : AF_INET; }
    socklen_t GetSizeOfSockAddr() const noexcept { return m_eIPVersion == IP_VERSION_6 ? 28 : 16; }
    void SetPortW(unsigned short port);
    unsigned short GetPort() const;
    bool IsV4Mapped() const;
    static void ConvertToV4MappedAddressIfNeeded(sockaddr* address);

    void Reset(const CKString& text);
    void Reset(uint32_t hostOrderAddress);
    uint32_t GetLong() const;

    // True only when the device answered an echo request.
    bool Ping(uint32_t timeoutMs, int tries, const CKString& expectedReplier);
    PingOutcome PingWithOutcome(uint32_t timeoutMs, int tries, const CKString& expectedReplier);

    // ---- static helpers
    static bool LoadWinsock2Lib();
    static bool InitPingDLLs();
    static CKString ConvertSockaddrToStr(const sockaddr* address, int flags);
    // The IPv4 address of a text in network byte order (first octet in the
    // lowest byte); 0 for an empty text, an IPv6 address that is not
    // IPv4-mapped, or a text that does not resolve.
    static uint32_t GetLong(const CKString& text);
    static CKString GetSingleIPv4HostInterface();
    // Version 1: four dotted decimal parts; the first and last 1..255 (the
    // last 0..255 with zeroLastOctet), the middle ones 0..255. Any other
    // version: the text resolves.
    static bool ValidateIPFormat(const CKString& text, IP_VERSION version, bool zeroLastOctet);
    // Puts a numeric IPv6 host in brackets ("%" of a zone written "%25"):
    // the host of an "http://" or "https://" URL, or the whole text when it
    // has no scheme (a bare host, as the HTTP client passes it). True when
    // the text changed; an IPv4 literal, a name or a bracketed host is left
    // as it is.
    static bool WrapIPv6URLIfNeeded(CKString* url);
    static bool ConvertIPAddressToDNS(const CKString& address, CKString& name);
    static bool ConvertDNSToIPAddress(const CKString& name, CKString& address);
    static CKString CreateBroadcastOrMulticast(const CKString& address, const CKString& mask);
    static bool GetBroadcastSweepRange(const CKString& address, const CKString& mask, uint32_t& first,
                                       uint32_t& last);

    // What the host supports (0 until probed).
    static IP_VERSION IP_VER;
    // Test seam: forgets every cached text.
    static void ClearCache();

private:
    bool Resolve();
    void CopyFrom(const CIPAddress& other);

    CKString m_csAddress;
    union {
        sockaddr sa;
        sockaddr_in in4;
        sockaddr_in6 in6;
        unsigned char bytes[kSockAddrSize];
    } m_addr;
    bool m_bResolved = false;
    CKString m_csName;
    bool m_bNameCached = false;
    IP_VERSION m_eIPVersion = IP_VERSION_UNKNOWN;
};
