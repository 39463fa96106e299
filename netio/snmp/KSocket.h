#pragma once
// CKSocket: a BSD socket with the library's error convention, and
// RecvFromInfo, one received datagram with its sender.
//
// Failures answer -1 (or 0 where stated) and record the Winsock-style code
// of the errno in the calling thread's CErrorMap entry; the last code also
// stays in the object (GetLastSocketError). Waits poll the socket together
// with an optional stop event (checked every 20 ms), never spinning.

#include <cstddef>
#include <cstdint>
#include <sys/socket.h>
#include <vector>

#include "netio/common/IPAddress.h"

namespace plat {
class Event;
}

class RecvFromInfo {
public:
    RecvFromInfo() = default;
    RecvFromInfo(const uint8_t* bytes, const CIPAddress& sender, size_t count);

    void SetData(const uint8_t* bytes, size_t count);
    size_t GetDataLength() const noexcept { return m_count; }
    // Copies count bytes and a zero byte after them (count + 1 bytes).
    void GetData(uint8_t* destination, size_t count) const;
    const uint8_t* Data() const noexcept { return m_bytes.data(); }
    CIPAddress& Sender() noexcept { return m_sender; }
    const CIPAddress& Sender() const noexcept { return m_sender; }
    void SetSender(const CIPAddress& sender) { m_sender = sender; }

private:
    CIPAddress m_sender;
    std::vector<uint8_t> m_bytes{0};  // the bytes and one terminating zero
    size_t m_count = 0;
};

class CKSocket {
public:
    static constexpr size_t kReceiveBufferSize = 1472;

    CKSocket() = default;
    ~CKSocket();
    CKSocket(const CKSocket&) = delete;
    CKSocket& operator=(const CKSocket&) = delete;

    // 1 when the socket was made, 0 when not (code recorded).
    int Initialize(int family, int type, int protocol);
    bool IsOpen() const noexcept { return m_fd >= 0; }
    int GetHandle() const noexcept { return m_fd; }
    void Close() noexcept;

    // 0 or -1. An IPv6 socket that cannot take the address binds once more
    // as IPv4 (family not supported).
    int Bind(const CKString& address, uint16_t port);
    int Connect(const CKString& address, uint16_t port);
    int Connect(const sockaddr* address, socklen_t size);
    int Listen(int backlog);
    int Setsockopt(int level, int option, const void* value, socklen_t length);
    int Ioctlsocket(unsigned long command, int* argument);

    int SendTo(const uint8_t* bytes, size_t count, int flags, const sockaddr* address, socklen_t size);
    int Send(const uint8_t* bytes, size_t count, int flags = 0);

    // Ready sockets (1), 0 on time-out or when the stop event is set
    // (*stopped tells which), -1 on failure.
    int SelectForRead(uint32_t timeoutMs, plat::Event* stop = nullptr, bool* stopped = nullptr);
    int SelectForWrite(uint32_t timeoutMs);
    int SelectForException(uint32_t) { return 0; }

    // One datagram of at most 1,472 bytes with its sender; a longer one is
    // refused (-1, message too long) and dropped.
    int RecvFrom(RecvFromInfo& info);

    // 1 when the text begins with a digit and holds exactly three dots,
    // else 14003 recorded and 0.
    static int VerifyIP(const char* text);

    CKSocket& operator<<(char ch);
    CKSocket& operator>>(char& ch);

    uint32_t GetLastSocketError() const noexcept { return m_lastError; }
    int GetFamily() const noexcept { return m_family; }

private:
    int Fail(bool record = true);

    int m_fd = -1;
    int m_family = AF_UNSPEC;
    uint32_t m_lastError = 0;
    std::vector<uint8_t> m_receive;
};
