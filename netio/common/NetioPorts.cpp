#include "netio/common/NetioPorts.h"

#include <atomic>

namespace {
std::atomic<uint16_t> g_snmpOverride{0};
std::atomic<uint16_t> g_walkupOverride{0};
std::atomic<uint16_t> g_walkupReplyOverride{0};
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

uint16_t NetioPorts::WalkupReplyPort() noexcept {
    const uint16_t port = g_walkupReplyOverride.load(std::memory_order_relaxed);
    return port ? port : kWalkupPort;
}

void NetioPorts::SetWalkupPortOverride(uint16_t listenPort, uint16_t replyPort) noexcept {
    g_walkupOverride.store(listenPort, std::memory_order_relaxed);
    g_walkupReplyOverride.store(replyPort, std::memory_order_relaxed);
}

void NetioPorts::SetWalkupPortOverride(uint16_t port) noexcept { SetWalkupPortOverride(port, port); }
