#pragma once
// The HTTPS peer of the communications tests for the HTTP readers (its
// script stays with those tests), and a TCP peer that takes connections and
// never answers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#pragma push_macro("KOVRA_TEST_DATA_DIR")
#undef KOVRA_TEST_DATA_DIR
#define KOVRA_TEST_DATA_DIR KOVRA_READERS_NETIO_DATA_DIR
#include "netio/http/tests/HttpTestServer.h"
#pragma pop_macro("KOVRA_TEST_DATA_DIR")

namespace readertest {

class SilentTcpPeer {
public:
    explicit SilentTcpPeer(const std::string& address)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && ::listen(m_fd, 16) == 0) {
            socklen_t n = sizeof sa;
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &n);
            m_port = ntohs(sa.sin_port);
        }
    }
    ~SilentTcpPeer() { ::close(m_fd); }
    uint16_t Port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// An answer of the device's own format.
inline std::string DeviceAnswer(const std::string& created, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GetPrinterElementsResponse cpss-version=\"2.07\" "
           "version=\"3.0\">\n<date-time-at-creation syntax=\"dateTime\">" +
           created + "</date-time-at-creation>\n" + body + "</GetPrinterElementsResponse>\n";
}

}  // namespace readertest
