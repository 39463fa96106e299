#include "netio/snmp/KSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "netio/common/ErrorMap.h"
#include "netio/common/SocketErrors.h"
#include "platform/threads/Thread.h"

// ---------------------------------------------------------------- datagram

RecvFromInfo::RecvFromInfo(const uint8_t* bytes, const CIPAddress& sender, size_t count) : m_sender(sender) {
    SetData(bytes, count);
}

void RecvFromInfo::SetData(const uint8_t* bytes, size_t count) {
    if (!bytes) count = 0;
    m_bytes.assign(bytes, bytes + count);
    m_bytes.push_back(0);
    m_count = count;
}

void RecvFromInfo::GetData(uint8_t* destination, size_t count) const {
    if (!destination) return;
    count = std::min(count, m_count);
    std::memcpy(destination, m_bytes.data(), count);
    destination[count] = 0;
}

// ---------------------------------------------------------------- socket

CKSocket::~CKSocket() { Close(); }

void CKSocket::Close() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

int CKSocket::Fail(bool record) {
    m_lastError = LastSocketError();
    if (record) CErrorMap::GetInstance()->SetErrorCode(m_lastError);
    return -1;
}

int CKSocket::Initialize(int family, int type, int protocol) {
    Close();
    m_family = family;
    m_fd = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (m_fd < 0) {
        Fail();
        m_fd = -1;
        return 0;
    }
    return 1;
}

int CKSocket::Bind(const CKString& address, uint16_t port) {
    if (m_fd < 0) return -1;
    CIPAddress local(address, false);
    sockaddr* sa = local.GetSockAddr();
    if (sa) {
        local.SetPortW(port);
        if (::bind(m_fd, sa, local.GetSizeOfSockAddr()) == 0) return 0;
    } else {
        errno = EADDRNOTAVAIL;
    }
    const int firstErrno = errno;
    if (ErrnoToSocketError(firstErrno) == KWSAEAFNOSUPPORT || (sa && sa->sa_family != m_family)) {
        CIPAddress v4(address, true);
        sockaddr* sa4 = v4.GetSockAddr();
        if (sa4) {
            v4.SetPortW(port);
            if (::bind(m_fd, sa4, sizeof(sockaddr_in)) == 0) return 0;
        }
    }
    errno = firstErrno;
    return Fail();
}

int CKSocket::Connect(const sockaddr* address, socklen_t size) {
    if (m_fd < 0) return -1;
    if (::connect(m_fd, address, size) != 0) return Fail(false);
    return 0;
}

int CKSocket::Connect(const CKString& address, uint16_t port) {
    if (m_fd < 0) return -1;
    CIPAddress target(address, false);
    sockaddr* sa = target.GetSockAddr();
    if (!sa) {
        errno = EADDRNOTAVAIL;
        return Fail(false);
    }
    target.SetPortW(port);
    return Connect(sa, target.GetSizeOfSockAddr());
}

int CKSocket::Listen(int backlog) {
    if (m_fd < 0) return -1;
    if (::listen(m_fd, backlog) != 0) return Fail(false);
    return 0;
}

int CKSocket::Setsockopt(int level, int option, const void* value, socklen_t length) {
    if (m_fd < 0) return -1;
    if (::setsockopt(m_fd, level, option, value, length) != 0) return Fail();
    return 0;
}

int CKSocket::Ioctlsocket(unsigned long command, int* argument) {
    if (m_fd < 0) return -1;
    if (::ioctl(m_fd, command, argument) != 0) return Fail();
    return 0;
}

int CKSocket::SendTo(const uint8_t* bytes, size_t count, int flags, const sockaddr* address, socklen_t size) {
    if (m_fd < 0) {
        CErrorMap::GetInstance()->SetErrorCode(KERR_SOCKET_NOT_OPEN);
        return -1;
    }
    const ssize_t n = ::sendto(m_fd, bytes, count, flags | MSG_NOSIGNAL, address, size);
    if (n < 0) return Fail();
    return static_cast<int>(n);
}

int CKSocket::Send(const uint8_t* bytes, size_t count, int flags) {
    if (m_fd < 0) {
        CErrorMap::GetInstance()->SetErrorCode(KERR_SOCKET_NOT_OPEN);
        return -1;
    }
    const ssize_t n = ::send(m_fd, bytes, count, flags | MSG_NOSIGNAL);
    if (n < 0) return Fail();
    return static_cast<int>(n);
}

int CKSocket::SelectForRead(uint32_t timeoutMs, plat::Event* stop, bool* stopped) {
    if (stopped) *stopped = false;
    if (m_fd < 0) return -1;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (stop && stop->IsSet()) {
            if (stopped) *stopped = true;
            return 0;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        const int slice = stop ? static_cast<int>(std::min<long long>(left, 20)) : static_cast<int>(left);
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, slice);
        if (ready > 0) return 1;
        if (ready < 0 && errno != EINTR) return Fail();
    }
}

int CKSocket::SelectForWrite(uint32_t timeoutMs) {
    if (m_fd < 0) return -1;
    pollfd p{m_fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeoutMs));
    if (ready < 0) return Fail();
    return ready;
}

int CKSocket::RecvFrom(RecvFromInfo& info) {
    if (m_fd < 0) return -1;
    if (m_receive.empty()) m_receive.resize(kReceiveBufferSize);
    std::fill(m_receive.begin(), m_receive.end(), 0);
    sockaddr_in6 from{};
    socklen_t fromLength = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, m_receive.data(), m_receive.size(), MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) return Fail();
    if (static_cast<size_t>(n) > m_receive.size()) {
        errno = EMSGSIZE;
        return Fail();
    }
    CIPAddress sender;
    sender.SetSockAddr(reinterpret_cast<sockaddr*>(&from), true);
    info.SetSender(sender);
    info.SetData(m_receive.data(), static_cast<size_t>(n));
    return static_cast<int>(n);
}

int CKSocket::VerifyIP(const char* text) {
    if (text && *text >= '0' && *text <= '9' && std::count(text, text + std::strlen(text), '.') == 3) return 1;
    CErrorMap::GetInstance()->SetErrorCode(KERR_NOT_DOTTED_IPV4);
    return 0;
}

CKSocket& CKSocket::operator<<(char ch) {
    Send(reinterpret_cast<const uint8_t*>(&ch), 1);
    return *this;
}

CKSocket& CKSocket::operator>>(char& ch) {
    if (m_fd >= 0 && ::recv(m_fd, &ch, 1, 0) < 0) Fail();
    return *this;
}
