#pragma once
// The net-snmp anchor's session: SNMPv1, community "public", one second and
// one retry, opened with the single-session API for one peer
// ("udp:ADDRESS:PORT"). The caller closes it with snmp_sess_close.

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <string>

namespace benchsupport {

inline void* OpenNetSnmpSession(const std::string& peer)
{
    netsnmp_session config;
    snmp_sess_init(&config);
    config.version = SNMP_VERSION_1;
    config.community = reinterpret_cast<u_char*>(const_cast<char*>("public"));
    config.community_len = 6;
    config.peername = const_cast<char*>(peer.c_str());
    config.timeout = 1000000;
    config.retries = 1;
    return snmp_sess_open(&config);
}

}  // namespace benchsupport
