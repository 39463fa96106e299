#pragma once
// DeviceDiscovery: finds printing devices over USB, by an SNMP broadcast on
// the computer's networks, by a sweep of a network's host addresses, and
// through the walk-up install listener. Every search runs on a worker
// thread of its own; each device found is checked, then handed to the
// caller's callback as a copy (freed with ReleaseObject), and one completion
// callback follows when the last search worker ends.
//
// What a sweep may cover: the networks the caller names and the host's own
// networks; a network of more than 4,096 addresses (a mask below /20) is
// refused unless the machine setting "Software\Kovra\utility\discovery",
// value "MaximumSweepAddresses" (REG_DWORD), raises the limit; networks
// that devices report are held to the same limit. Each sweep request goes
// out on a socket connected to its destination with a random request-id:
// the responder is the slot's destination, and an answer must carry the id
// sent. Broadcast answers must carry the id sent too.
//
// Walk-up install listener (UDP port 1204): a datagram is read only when
// it is longer than 9 bytes, begins with "kovra" and the byte 0x01, and
// carries "<type>0</type>" (install request) or "<type>2</type>" (walk-up
// notification); only then is the sender identified over SNMP, at most once
// per source address every 30 seconds (a bounded table). An install request
// is answered only to that identified address, with the logon name of the
// listening user when the machine setting "Software\Kovra\utility\discovery"
// value "WalkupSendsLogonName" (REG_DWORD 1) allows it, else with
// "WalkupInstall".
//
// Stop: ShutDown ends every worker at its next check (at most about 20 ms
// inside waits); no callback arrives after it. The destructor waits for
// every worker.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "netio/device/PrintingDevice.h"
#include "netio/discovery/NetworkInterfaces.h"
#include <sys/socket.h>
#include "platform/threads/Thread.h"
#include "toolbox/core/CriticalResource.h"

enum DiscoveryCallbackType : int32_t {
    DISCOVERY_DEVICE_FOUND = 0,
    DISCOVERY_COMPLETE = 1,
    DISCOVERY_WALKUP_REQUEST = 2,
};

using DiscoveryCallback = void (*)(DiscoveryCallbackType type, PrintingDevice* device, void* userData);

class DeviceDiscovery {
public:
    static constexpr int kSweepSlots = 128;
    static constexpr uint32_t kSweepBatchWaitMs = 1500;
    static constexpr uint32_t kBroadcastWaitMs = 2000;
    static constexpr int kBroadcastAttempts = 3;
    static constexpr uint32_t kDefaultMaximumSweepAddresses = 4096;
    static constexpr uint32_t kWalkupIdentifyIntervalSeconds = 30;
    static constexpr size_t kWalkupSourceTable = 256;

    DeviceDiscovery();
    virtual ~DeviceDiscovery();
    DeviceDiscovery(const DeviceDiscovery&) = delete;
    DeviceDiscovery& operator=(const DeviceDiscovery&) = delete;

    void Initialize(void* userData, DiscoveryCallback callback, const std::vector<PrintingDevice::DiscoveryTypes>& types,
                    const ModelsToDiscover& models, const CKString& community, PrintingDevice::PDLs requiredPdl);
    void DiscoverLocalDevices();
    void ExtendSearchToNetwork(const CKString& mask, const CKString& address);
    // Sweeps the networks of the devices behind the computer's standard
    // TCP/IP printer ports: each device is identified (pinged, with the
    // maker's private value) and reports its own subnet mask; one sweep per
    // distinct network, within the sweep limit. False when no device
    // reported a network.
    bool ExtendSearchAutomatically();
    // The walk-up listener takes the messages sent to the IPv4 address in
    // network order (INADDR_ANY, the default: every address of the computer).
    void SetWalkupListenAddress(uint32_t address) noexcept { m_walkupAddress = address; }
    // Called on the sweeping thread after each batch of a network's sweep
    // with the network's address (as given to ExtendSearchToNetwork) and the
    // addresses of the network asked so far in this pass.
    void SetSweepProgress(std::function<void(const CKString& network, uint32_t asked)> progress) {
        m_sweepProgress = std::move(progress);
    }
    void StartListeningForWalkup();
    void StopListeningForWalkup();
    void ShutDown();
    static void ReleaseObject(PrintingDevice* device);
    // The checks of a walk-up datagram that need no network: longer than 9
    // bytes, "kovra" and 0x01 first, a decimal type between the first
    // "<type>" and "</type>". True with the type for 0 and 2 only.
    static bool ParseWalkupMessage(const uint8_t* bytes, size_t length, int& type);

    // The largest sweep the machine allows (addresses per network).
    static uint32_t MaximumSweepAddresses();
    // Test seam: the sweep's batch wait and the broadcast waits.
    void SetWaitsForTests(uint32_t sweepBatchMs, uint32_t broadcastMs) noexcept;

private:
    struct Worker {
        DeviceDiscovery* owner = nullptr;
        std::vector<_NetworkAttributes> networks;
        std::unique_ptr<plat::Thread> thread;
        bool isSearch = true;
    };
    enum class Kind { kUsb, kBroadcast, kSweep, kWalkup };

    void StartWorker(Kind kind, std::vector<_NetworkAttributes> networks);
    void WorkerEnded(bool search);
    bool Stopped() const { return m_stop.IsSet(); }

    void SendNotificationsToCallback(DiscoveryCallbackType type, const PrintingDevice& device);
    void ReconcileDiscoveredPrinters(std::vector<PrintingDevice>& candidates);
    bool ValidateNetworkPrinter(PrintingDevice& candidate);
    void CheckCandidates(std::vector<PrintingDevice>& candidates);

    void DiscoverUsb();
    void DiscoverSNMPBroadcast(const std::vector<_NetworkAttributes>& networks);
    void DiscoverUsingNetworkSweep(const std::vector<_NetworkAttributes>& networks);
    void SweepNetwork(const _NetworkAttributes& network);
    void ListenForWalkup();
    // True when the listener is to end (a walk-up notification reported).
    bool HandleWalkupDatagram(int socket, const uint8_t* bytes, size_t length, const sockaddr* source);
    bool WalkupSourceAllowed(const CKString& source);
    const char* Community() const;

    CKString m_csCommunity;
    std::string m_community;  // narrow form ("public" when empty)
    ModelsToDiscover m_models;
    std::vector<PrintingDevice::DiscoveryTypes> m_types;
    PrintingDevice::PDLs m_ePdl = PrintingDevice::PDL_NONE;
    std::vector<PrintingDevice> m_seen;
    DiscoveryCallback m_callback = nullptr;
    plat::Event m_stop{true, false};
    std::shared_ptr<plat::Event> m_walkupStop;
    uint32_t m_walkupAddress = 0;  // INADDR_ANY
    void* m_userData = nullptr;
    std::vector<std::unique_ptr<Worker>> m_workers;
    CriticalResource m_lock{u"DeviceDiscovery"};
    std::mutex m_workersLock;

    // Live workers; the search worker that brings the count to zero sends
    // the one completion.
    std::atomic<int> m_liveSearches{0};
    std::atomic<bool> m_walkupRunning{false};
    std::atomic<bool> m_anySearchStarted{false};
    bool m_completionSent = false;

    uint32_t m_sweepWaitMs = kSweepBatchWaitMs;
    std::function<void(const CKString&, uint32_t)> m_sweepProgress;
    uint32_t m_broadcastWaitMs = kBroadcastWaitMs;

    // Walk-up: when each source was last identified (bounded).
    std::vector<std::pair<CKString, uint64_t>> m_walkupSources;
};
