#pragma once
// Test support for the status readers: a device's .snmprec text built from
// rows (sorted as the simulator wants them) and a status reader whose
// product facts the test chooses.

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"
#include "netio/snmp/tests/snmp_peers.h"

namespace readertest {

using SnmpRow = std::pair<std::string, std::string>;  // OID, "TAG|VALUE"

inline std::vector<unsigned long> OidParts(const std::string& oid)
{
    std::vector<unsigned long> out;
    size_t at = 0;
    while (at < oid.size()) {
        const size_t dot = oid.find('.', at);
        out.push_back(std::stoul(oid.substr(at, dot == std::string::npos ? std::string::npos : dot - at)));
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    return out;
}

inline std::string Snmprec(std::vector<SnmpRow> rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const SnmpRow& a, const SnmpRow& b) { return OidParts(a.first) < OidParts(b.first); });
    std::string out;
    for (const SnmpRow& r : rows)
        out += r.first + "|" + r.second + "\n";
    return out;
}

// Rewrites the simulator's file of a community (the device changes).
inline void RewriteAgentFile(const snmppeers::SnmpsimAgent& agent, const std::string& community, const std::string& text)
{
    std::ofstream(agent.DataDir() + "/" + community + ".snmprec", std::ios::trunc) << text;
}

class TestStatusSNMP : public DeviceStatusSNMP {
public:
    explicit TestStatusSNMP(uint64_t flags = kQueryStatusFlag) : DeviceStatusSNMP(nullptr, CKString(), CKString(u"public"), flags) {}
    ProductFacts facts;
    ProductFacts ReadProductFacts() override { return facts; }
};

}  // namespace readertest
