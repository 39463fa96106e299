#pragma once
// DeviceStatusKBDS: the device status reader of devices that answer the
// maker's HTTP attribute queries. One query fetches the trays, colorants,
// alerts, location, LDAP settings and installed options as one document,
// which the data model imports whole (DeviceStatus writes it through
// ImportKsdfDocument); the LDAP settings for LAN fax are read from it too.
// An answer that differs from the held one only in its creation time is no
// news. With the retry flag a query times out after 5,000 ms and is sent
// once more after a failure; without it, 10,000 ms and once.

#include "modellib/deviceinterface/readers/DeviceStatus.h"

class DeviceStatusKBDS : public DeviceStatus {
public:
    DeviceStatusKBDS(ModuleHandle module, uint64_t flags, bool retry);
    ~DeviceStatusKBDS() override;

    bool Update() override;
    bool GetLDAPServerData() override;
    // Fills the LDAP fields the answer names; false for no device answer.
    bool UpdateLDAPServerDataWithKBDSDataXML(const ByteBuffer& answer);

    ByteBuffer GetDeviceDocument();
    // Requests sent since construction (diagnostics).
    int GetRequestCount() const noexcept { return m_requests.load(); }

private:
    CKString m_language;
    bool m_retry;
    std::atomic<int> m_requests{0};
};
