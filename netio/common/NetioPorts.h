#pragma once
// The fixed ports of the device protocols, with one override for tests.
//
// Devices listen on the SNMP agent port 161 and the walk-up install
// messages use port 1204; nothing in the product changes them. Tests run
// their peers on loopback at a free port and point the library there through
// the overrides (0 restores the fixed port). The overrides are process-wide.

#include <cstdint>

namespace NetioPorts {

inline constexpr uint16_t kSnmpAgentPort = 161;
inline constexpr uint16_t kWalkupPort = 1204;

// The port SNMP requests go to: 161 unless a test set an override.
uint16_t SnmpPort() noexcept;
void SetSnmpPortOverride(uint16_t port) noexcept;
// The walk-up install port: the listener's and the one replies go to, 1204
// unless overridden (tests give each its own port, 0 restores 1204).
uint16_t WalkupPort() noexcept;
uint16_t WalkupReplyPort() noexcept;
void SetWalkupPortOverride(uint16_t listenPort, uint16_t replyPort) noexcept;
// Both at once.
void SetWalkupPortOverride(uint16_t port) noexcept;

}  // namespace NetioPorts
