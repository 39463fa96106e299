#include "netio/common/NetioPorts.h"

#include <atomic>

namespace {
std::atomic<uint16_t> g_snmpOverride{0};
std::atomic<uint16_t> g_walkupOverride{0};
}

uint16_t NetioPorts::SnmpPort() noexcept {
    const uint16_t port = g_snmpOverride.load(std::memory_order_relaxed);
    return port ? port : kSnmpAgentPort;
}

void NetioPorts::SetSnmpPortOverride(uint16_t port) noexcept { g_snmpOverride.store(port, std::memory_order_relaxed); }

uint16_t NetioPorts::WalkupPort() noexcept {
    const uint16_t port = g_walkupOverride.load(std::memory_order_relaxed);
    return port ? port : kWalkupPort;
}

void NetioPorts::SetWalkupPortOverride(uint16_t port) noexcept {
    g_walkupOverride.store(port, std::memory_order_relaxed);
}
