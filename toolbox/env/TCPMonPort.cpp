#include "toolbox/env/TCPMonPort.h"

#include <vector>

#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

plat::PrinterHandle OpenXcv(const std::u16string& name) {
    plat::PrinterDefaults defaults;
    defaults.desiredAccess = plat::SERVER_ACCESS_ADMINISTER;
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(name, &handle, &defaults) != plat::ERROR_SUCCESS)
        return nullptr;
    return handle;
}

bool SendXcv(const std::u16string& channel, const char16_t* operation, const std::vector<uint8_t>& input,
             std::vector<uint8_t>* output) {
    plat::PrinterHandle handle = OpenXcv(channel);
    if (!handle)
        return false;
    uint32_t needed = 0, status = 0;
    std::vector<uint8_t> buffer(output ? plat::kPortData1Size : 0);
    uint32_t result = plat::XcvData(handle, operation, input.data(), static_cast<uint32_t>(input.size()),
                                    buffer.empty() ? nullptr : buffer.data(), static_cast<uint32_t>(buffer.size()),
                                    &needed, &status);
    if (result == plat::ERROR_SUCCESS && status == plat::ERROR_MORE_DATA && output && needed > buffer.size() &&
        needed <= 65536) {
        buffer.assign(needed, 0);
        result = plat::XcvData(handle, operation, input.data(), static_cast<uint32_t>(input.size()), buffer.data(),
                               static_cast<uint32_t>(buffer.size()), &needed, &status);
    }
    plat::ClosePrinter(handle);
    if (result != plat::ERROR_SUCCESS || status != plat::ERROR_SUCCESS)
        return false;
    if (output) {
        buffer.resize(std::min<size_t>(needed ? needed : buffer.size(), buffer.size()));
        *output = std::move(buffer);
    }
    return true;
}

}  // namespace

TCPMonPort::~TCPMonPort() = default;

bool TCPMonPort::OpenPort(const CKString& name) {
    std::vector<uint8_t> answer;
    if (!SendXcv(u",XcvPort " + name.ToU16String(), u"GetConfigInfo", plat::EncodeConfigInfoData1(1), &answer))
        return false;
    plat::PortData1 data;
    if (!plat::DecodePortData1(answer.data(), answer.size(), data))
        return false;
    m_oPortData = data;
    if (data.protocol == plat::PROTOCOL_RAWTCP_TYPE)
        m_ePortType = PORT_TYPE_RAW;
    else if (data.protocol == plat::PROTOCOL_LPR_TYPE)
        m_ePortType = PORT_TYPE_LPR;
    return true;
}

bool TCPMonPort::AddTCPPort(const CKString& name, const CKString& address, PortType type) {
    m_ePortType = type;
    CKString candidate = name;
    for (int n = 1; n <= kMaxCandidates; ++n) {
        TCPMonPort existing;
        if (!existing.OpenPort(candidate))
            break;
        if (existing.GetPortAddress() == address) {
            m_ePortType = existing.m_ePortType;
            m_oPortData = existing.m_oPortData;
            return true;
        }
        candidate = KovraUtilities::formatString(u"%s_%d", name, n);
        if (n == kMaxCandidates)
            return false;
    }
    plat::PortData1 data;
    data.version = 1;
    data.size = plat::kPortData1Size;
    data.portName = candidate.ToU16String().substr(0, 63);
    data.hostAddress = address.ToU16String().substr(0, 48);
    data.snmpEnabled = 0;
    if (type == PORT_TYPE_RAW) {
        data.protocol = plat::PROTOCOL_RAWTCP_TYPE;
        data.portNumber = 9100;
    } else {
        data.protocol = plat::PROTOCOL_LPR_TYPE;
        data.portNumber = 515;
        data.queue = u"lp";
    }
    if (!SendXcv(u",XcvMonitor Standard TCP/IP Port", u"AddPort", plat::EncodePortData1(data), nullptr))
        return false;
    m_oPortData = data;
    return true;
}

bool TCPMonPort::AddTCPPort(const CKString& address, PortType type) {
    CKString name = address;
    name.Replace(u'.', u'_');
    return AddTCPPort(KovraUtilities::formatString(u"K_%s", name), address, type);
}

LocalPort::~LocalPort() = default;

bool LocalPort::OpenPort(const CKString& name) {
    plat::PrinterHandle handle = OpenXcv(u",XcvPort " + name.ToU16String());
    if (!handle)
        return false;
    plat::ClosePrinter(handle);
    return true;
}

bool LocalPort::AddLocalPort(const CKString& name) {
    if (OpenPort(name))
        return true;
    return SendXcv(u",XcvMonitor Local Port", u"AddPort", plat::RegEncodeString(name.View()), nullptr);
}
