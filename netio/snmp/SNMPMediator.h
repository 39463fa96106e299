#pragma once
// CSNMPMediator: carries one SNMPv1 request to a device and hands its
// answer to the request object that built it.
//
// Each exchange uses a fresh UDP socket connected to the device's agent
// port, so the kernel delivers only the device's own datagrams and no
// answer of an earlier exchange can arrive. The request goes out once; the
// mediator then waits up to 2 s, or the wait the process set
// (SetDefaultResponseWait), and ends early when the stop event is set. A datagram longer than 1,472 bytes fails the exchange; a datagram
// that carries another request-id than the one sent is dropped and the wait
// goes on for the rest of the 2 s. There is no retransmission.
//
// Results: SendRequest answers the bytes sent, 0 when nothing was sent (the
// name does not resolve, or the request object built nothing), -1 on a
// failure; GetResponse answers the request object's parse result, 0 on a
// time-out (14005 recorded), -1 on a wait or receive failure (the thread's
// code is then cleared).

#include <cstdint>
#include <vector>

#include "netio/snmp/KSocket.h"

class CUtilBase;
namespace plat {
class Event;
}

class CSNMPMediator {
public:
    static constexpr size_t kRequestBufferSize = 1734;
    static constexpr uint32_t kResponseWaitMs = 2000;

    CSNMPMediator();
    ~CSNMPMediator() = default;
    CSNMPMediator(const CSNMPMediator&) = delete;
    CSNMPMediator& operator=(const CSNMPMediator&) = delete;

    // Keeps the local address (blank: any) and the destination port.
    int Initialize(const CKString& localAddress, uint16_t destinationPort);
    bool IsInitialized() const noexcept { return !m_buffer.empty(); }
    void SetStopEvent(plat::Event* stop) noexcept { m_stop = stop; }

    int SendRequest(const CKString& target, CUtilBase& request);
    int GetResponse(CUtilBase& request);
    int Execute(const CKString& target, CUtilBase& request);

    uint16_t GetDestinationPort() const noexcept { return m_port; }
    // Test seam: the wait for an answer (2 s otherwise).
    void SetResponseWaitForTests(uint32_t ms) noexcept { m_waitMs = ms; }
    // The wait of every mediator made afterwards in this process (a
    // command's time-out); 0 restores the 2 s.
    static void SetDefaultResponseWait(uint32_t ms) noexcept;

private:
    int ClearSocket();

    std::vector<uint8_t> m_buffer;
    uint16_t m_port = 161;
    CKString m_local;
    CKSocket m_socket;
    plat::Event* m_stop = nullptr;
    int32_t m_sentId = 0;
    uint32_t m_waitMs;
};
