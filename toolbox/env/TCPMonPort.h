#pragma once
// TCPMonPort: a port of the standard TCP/IP port monitor, opened and created
// through the port monitors' configuration channel; LocalPort: the same for
// the local port monitor. Opening and adding need the spooler's
// administrator rights; failures answer false.

#include <cstdint>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"

class TCPMonPort {
public:
    enum PortType : int32_t { PORT_TYPE_RAW = 0, PORT_TYPE_LPR = 1 };

    TCPMonPort() = default;
    virtual ~TCPMonPort();

    // Reads the port's configuration ("GetConfigInfo").
    bool OpenPort(const CKString& name);
    CKString GetPortName() const { return CKString(m_oPortData.portName); }
    CKString GetPortAddress() const { return CKString(m_oPortData.hostAddress); }
    PortType GetPortType() const noexcept { return m_ePortType; }
    const plat::PortData1& GetPortData() const noexcept { return m_oPortData; }

    // Reuses the port of that name (or name_1, name_2, ...) that has the
    // address, else creates the first free name: raw ports on 9100, LPR ports
    // with the queue "lp" on 515; SNMP off.
    bool AddTCPPort(const CKString& name, const CKString& address, PortType type);
    // The name is "K_" + the address with every "." written as "_".
    bool AddTCPPort(const CKString& address, PortType type);

    static constexpr int kMaxCandidates = 1000;

private:
    PortType m_ePortType = PORT_TYPE_RAW;
    plat::PortData1 m_oPortData;
};

class LocalPort {
public:
    LocalPort() = default;
    virtual ~LocalPort();
    bool OpenPort(const CKString& name);
    bool AddLocalPort(const CKString& name);
};
