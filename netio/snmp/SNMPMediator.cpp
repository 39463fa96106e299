#include "netio/snmp/SNMPMediator.h"

#include <atomic>

#include <chrono>
#include <cstring>

#include "netio/common/ErrorMap.h"
#include "netio/snmp/SNMPRequests.h"
#include "netio/snmp/SNMPWrapper.h"

namespace {
std::atomic<uint32_t> g_defaultWaitMs{0};
}  // namespace

CSNMPMediator::CSNMPMediator() {
    const uint32_t wait = g_defaultWaitMs.load();
    m_waitMs = wait ? wait : kResponseWaitMs;
}

void CSNMPMediator::SetDefaultResponseWait(uint32_t ms) noexcept { g_defaultWaitMs = ms; }

int CSNMPMediator::Initialize(const CKString& localAddress, uint16_t destinationPort) {
    m_port = destinationPort;
    if (m_buffer.empty()) m_buffer.assign(kRequestBufferSize, 0);
    m_local = localAddress;
    return 0;
}

int CSNMPMediator::ClearSocket() {
    if (!m_socket.IsOpen()) return 0;
    int dropped = 0;
    RecvFromInfo info;
    while (m_socket.SelectForRead(0) > 0) {
        if (m_socket.RecvFrom(info) < 0) {
            SKError e;
            CErrorMap::GetInstance()->GetErrorObj(e);
            break;
        }
        ++dropped;
    }
    return dropped;
}

int CSNMPMediator::SendRequest(const CKString& target, CUtilBase& request) {
    if (m_buffer.empty()) return -1;
    try {
        CIPAddress address(target, false);
        sockaddr* sa = address.GetSockAddr();
        if (!sa) return 0;
        address.SetPortW(m_port);

        std::fill(m_buffer.begin(), m_buffer.end(), 0);
        const int32_t built = request.Build(m_buffer.data(), m_buffer.size());
        if (built <= 0) return 0;

        m_socket.Close();
        if (!m_socket.Initialize(sa->sa_family, SOCK_DGRAM, IPPROTO_UDP)) return -1;
        const bool anyLocal = m_local.IsBlank() || m_local == u"0.0.0.0" || m_local == u"::";
        if (!anyLocal && m_socket.Bind(m_local, 0) != 0) return -1;
        if (m_socket.Connect(sa, address.GetSizeOfSockAddr()) != 0) {
            CErrorMap::GetInstance()->SetErrorCode(m_socket.GetLastSocketError());
            return -1;
        }
        m_sentId = request.GetRequestId();
        return m_socket.Send(m_buffer.data(), static_cast<size_t>(built));
    } catch (...) {
        return -1;
    }
}

int CSNMPMediator::GetResponse(CUtilBase& request) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_waitMs);
    RecvFromInfo info;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            m_socket.Close();
            CErrorMap::GetInstance()->SetErrorCode(KERR_SNMP_NO_RESPONSE);
            return 0;
        }
        bool stopped = false;
        const int ready = m_socket.SelectForRead(static_cast<uint32_t>(left), m_stop, &stopped);
        if (ready < 0) {
            SKError e;
            CErrorMap::GetInstance()->GetErrorObj(e);
            m_socket.Close();
            return -1;
        }
        if (stopped) {
            m_socket.Close();
            return 0;
        }
        if (ready == 0) continue;
        if (m_socket.RecvFrom(info) < 0) {
            SKError e;
            CErrorMap::GetInstance()->GetErrorObj(e);
            m_socket.Close();
            return -1;
        }
        // A datagram that carries another request-id is not the answer.
        int32_t id = 0;
        if (CSNMPWrapper::PeekRequestId(info.Data(), info.GetDataLength(), id) && id != m_sentId) continue;
        m_socket.Close();
        return request.Parse(info, nullptr);
    }
}

int CSNMPMediator::Execute(const CKString& target, CUtilBase& request) {
    ClearSocket();
    const int sent = SendRequest(target, request);
    if (sent == -1) return -1;
    if (sent == 0) return 0;
    return GetResponse(request);
}
