#pragma once
// The fixed ports of the device protocols, with one override for tests.
//
// Devices listen on the SNMP agent port 161; nothing in the product changes
// it. Tests run their agents on loopback at a free port and point the
// library there through SetSnmpPortOverride (0 restores 161). The override
// is process-wide.

#include <cstdint>

namespace NetioPorts {

inline constexpr uint16_t kSnmpAgentPort = 161;

// The port SNMP requests go to: 161 unless a test set an override.
uint16_t SnmpPort() noexcept;
void SetSnmpPortOverride(uint16_t port) noexcept;

}  // namespace NetioPorts
