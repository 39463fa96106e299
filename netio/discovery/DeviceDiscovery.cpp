#include "netio/discovery/DeviceDiscovery.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "netio/common/ErrorMap.h"
#include "netio/common/IPAddress.h"
#include "netio/common/NetioPorts.h"
#include "netio/discovery/USBUtilities.h"
#include "netio/snmp/SNMPRequests.h"
#include "netio/snmp/SNMPWrapper.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/TCPMonPort.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr const char16_t* kSysObjectId = u"1.3.6.1.2.1.1.2.0";
constexpr const char* kSysObjectIdNarrow = "1.3.6.1.2.1.1.2.0";
constexpr const char16_t* kDiscoveryKey = u"Software\\Kovra\\utility\\discovery";

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

CKString Dotted(uint32_t hostOrder) {
    CKString text;
    text.Format(u"%u.%u.%u.%u", hostOrder >> 24 & 0xFF, hostOrder >> 16 & 0xFF, hostOrder >> 8 & 0xFF,
                hostOrder & 0xFF);
    return text;
}

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Close();
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    ~Fd() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Reads the answer to a sysObjectID get: true with the value when the
// datagram is a usable answer carrying `expectedId`.
bool ReadSysObjectId(const uint8_t* bytes, size_t length, int32_t expectedId, CKString& sysObjectId) {
    CSimpleOIDList list(true);
    list.AddOID(CKString(kSysObjectId));
    CSimpleSNMP check;
    check.SetList(&list);
    RecvFromInfo datagram(bytes, CIPAddress(), length);
    int32_t id = 0;
    const int32_t result = check.Parse(datagram, &id);
    check.SetList(nullptr);
    SKError drop;
    CErrorMap::GetInstance()->GetErrorObj(drop);  // discovery records nothing
    if (result <= 0 || id != expectedId) return false;
    sysObjectId = CKString(list[0]->value);
    return true;
}

int32_t RandomId() {
    // The request objects' generator: a fresh positive id.
    CSimpleSNMP probe;
    uint8_t buffer[256];
    CSimpleOIDList list(true);
    list.AddOID(CKString(kSysObjectId));
    probe.SetList(&list);
    probe.Build(buffer, sizeof buffer);
    probe.SetList(nullptr);
    return probe.GetRequestId();
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

DeviceDiscovery::DeviceDiscovery() = default;

DeviceDiscovery::~DeviceDiscovery() {
    {
        OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
        m_stop.Set();
        if (m_walkupStop) m_walkupStop->Set();
    }
    std::vector<Worker*> workers;
    {
        std::lock_guard<std::mutex> guard(m_workersLock);
        for (auto& w : m_workers) workers.push_back(w.get());
    }
    for (Worker* w : workers)
        if (w->thread) w->thread->Wait(plat::INFINITE);
    std::lock_guard<std::mutex> guard(m_workersLock);
    m_workers.clear();
}

void DeviceDiscovery::Initialize(void* userData, DiscoveryCallback callback,
                                 const std::vector<PrintingDevice::DiscoveryTypes>& types,
                                 const ModelsToDiscover& models, const CKString& community,
                                 PrintingDevice::PDLs requiredPdl) {
    m_userData = userData;
    m_callback = callback;
    m_types = types;
    m_models = models;
    m_csCommunity = community;
    const ByteBuffer narrow = community.GetAsMultiByte();
    m_community = community.IsEmpty() ? std::string("public")
                                      : std::string(reinterpret_cast<const char*>(narrow.getLpbyte()));
    m_ePdl = requiredPdl;
}

void DeviceDiscovery::SetWaitsForTests(uint32_t sweepBatchMs, uint32_t broadcastMs) noexcept {
    m_sweepWaitMs = sweepBatchMs;
    m_broadcastWaitMs = broadcastMs;
}

const char* DeviceDiscovery::Community() const { return m_community.empty() ? "public" : m_community.c_str(); }

void DeviceDiscovery::ReleaseObject(PrintingDevice* device) { delete device; }

void DeviceDiscovery::ShutDown() {
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    m_stop.Set();
}

uint32_t DeviceDiscovery::MaximumSweepAddresses() {
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kDiscoveryKey), 0x20019)) {
            const int32_t v = key.GetLongValue(u"MaximumSweepAddresses", 0);
            if (v > 0) return static_cast<uint32_t>(v);
        }
    } catch (...) {
    }
    return kDefaultMaximumSweepAddresses;
}

void DeviceDiscovery::StartWorker(Kind kind, std::vector<_NetworkAttributes> networks) {
    if (Stopped()) return;
    auto worker = std::make_unique<Worker>();
    worker->owner = this;
    worker->networks = std::move(networks);
    worker->isSearch = kind != Kind::kWalkup;
    worker->thread = std::make_unique<plat::Thread>();
    Worker* w = worker.get();
    if (w->isSearch) {
        m_liveSearches.fetch_add(1);
        m_anySearchStarted = true;
    } else {
        m_walkupRunning = true;
    }
    {
        std::lock_guard<std::mutex> guard(m_workersLock);
        m_workers.push_back(std::move(worker));
    }
    const bool started = w->thread->Start([this, w, kind]() -> uint32_t {
        try {
            switch (kind) {
            case Kind::kUsb: DiscoverUsb(); break;
            case Kind::kBroadcast: DiscoverSNMPBroadcast(w->networks); break;
            case Kind::kSweep: DiscoverUsingNetworkSweep(w->networks); break;
            case Kind::kWalkup: ListenForWalkup(); break;
            }
        } catch (...) {
        }
        WorkerEnded(w->isSearch);
        return 0;
    });
    if (!started) WorkerEnded(w->isSearch);
}

// Completion: once, by the last search worker to end, while no walk-up
// listener runs (a listener that ends after them sends it).
void DeviceDiscovery::WorkerEnded(bool search) {
    bool last = false;
    if (search) {
        last = m_liveSearches.fetch_sub(1) == 1 && !m_walkupRunning;
    } else {
        m_walkupRunning = false;
        last = m_anySearchStarted && m_liveSearches.load() == 0;
    }
    if (!last || Stopped()) return;
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    if (m_completionSent || !m_callback || Stopped()) return;
    if (m_liveSearches.load() != 0 || (search && m_walkupRunning)) return;
    m_completionSent = true;
    m_callback(DISCOVERY_COMPLETE, nullptr, m_userData);
}

void DeviceDiscovery::DiscoverLocalDevices() {
    for (PrintingDevice::DiscoveryTypes type : m_types) {
        if (type == PrintingDevice::DISCOVERY_USB)
            StartWorker(Kind::kUsb, {});
        else if (type == PrintingDevice::DISCOVERY_SNMP_BROADCAST)
            StartWorker(Kind::kBroadcast, NetworkInterfaces::GetInterfaces());
        else if (type == PrintingDevice::DISCOVERY_NETWORK_SWEEP)
            StartWorker(Kind::kSweep, NetworkInterfaces::GetInterfaces());
    }
}

void DeviceDiscovery::ExtendSearchToNetwork(const CKString& mask, const CKString& address) {
    for (PrintingDevice::DiscoveryTypes type : m_types) {
        if (type != PrintingDevice::DISCOVERY_NETWORK_SWEEP) continue;
        _NetworkAttributes network;
        network.m_csIPAddress = address;
        network.m_csSubnetMask = mask;
        StartWorker(Kind::kSweep, {network});
    }
}

bool DeviceDiscovery::ExtendSearchAutomatically() {
    std::vector<_NetworkAttributes> networks;
    std::vector<CKString> broadcasts;
    try {
        std::vector<plat::PortInfo> ports;
        if (plat::EnumPorts(u"", 2, ports) != plat::ERROR_SUCCESS) return false;
        for (const plat::PortInfo& port : ports) {
            const CKString monitor(port.monitorName.c_str());
            if (monitor.CompareNoCase(u"TCPMON.DLL") != 0 && monitor.CompareNoCase(plat::kTcpPortMonitor) != 0)
                continue;
            TCPMonPort tcp;
            if (!tcp.OpenPort(CKString(port.name.c_str()))) continue;
            PrintingDevice device;
            if (!device.GetIdentification(tcp.GetPortAddress(), true, true, false, m_csCommunity)) continue;
            if (device.GetSubnetMask().IsBlank()) continue;
            // A network wider than a sweep may cover is not taken.
            const uint32_t mask = ntohl(CIPAddress::GetLong(device.GetSubnetMask()));
            if (static_cast<uint64_t>(~mask) + 1 > MaximumSweepAddresses()) continue;
            const CKString broadcast = CIPAddress::CreateBroadcastOrMulticast(device.GetAddress(), device.GetSubnetMask());
            bool seen = false;
            for (const CKString& b : broadcasts) seen = seen || b == broadcast;
            if (seen) continue;
            broadcasts.push_back(broadcast);
            _NetworkAttributes network;
            network.m_csIPAddress = device.GetAddress();
            network.m_csSubnetMask = device.GetSubnetMask();
            networks.push_back(network);
        }
    } catch (...) {
        return false;
    }
    if (networks.empty()) return false;
    for (PrintingDevice::DiscoveryTypes type : m_types)
        if (type == PrintingDevice::DISCOVERY_NETWORK_SWEEP) StartWorker(Kind::kSweep, networks);
    return true;
}

// ---------------------------------------------------------------- reporting

void DeviceDiscovery::SendNotificationsToCallback(DiscoveryCallbackType type, const PrintingDevice& device) {
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    if (!m_callback || Stopped() || (m_walkupStop && m_walkupStop->IsSet())) return;
    m_callback(type, new PrintingDevice(device), m_userData);
}

void DeviceDiscovery::ReconcileDiscoveredPrinters(std::vector<PrintingDevice>& candidates) {
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    m_models.ValidateDiscoveredPrintingDevices(candidates);
    for (auto it = candidates.begin(); it != candidates.end();) {
        bool seen = false;
        if (!it->GetAddress().IsEmpty())
            for (const PrintingDevice& d : m_seen)
                if (!d.GetAddress().IsEmpty() && d.GetAddress() == it->GetAddress()) {
                    seen = true;
                    break;
                }
        if (seen) {
            it = candidates.erase(it);
        } else {
            m_seen.push_back(*it);
            ++it;
        }
    }
}

bool DeviceDiscovery::ValidateNetworkPrinter(PrintingDevice& candidate) {
    // The discovery's stop ends the device's HTTP query too.
    struct StopScope {
        PrintingDevice& device;
        StopScope(PrintingDevice& d, plat::Event* stop) : device(d) { device.SetStopEvent(stop); }
        ~StopScope() { device.SetStopEvent(nullptr); }
    } stopScope(candidate, &m_stop);
    if (!candidate.GetIdentification(false, false, true, m_csCommunity)) return false;
    if (Stopped()) return false;
    if (!candidate.IsPrinter(m_csCommunity)) return false;
    if (Stopped()) return false;
    return m_ePdl == PrintingDevice::PDL_NONE || candidate.SupportsPDL(m_ePdl, CKString());
}

void DeviceDiscovery::CheckCandidates(std::vector<PrintingDevice>& candidates) {
    ReconcileDiscoveredPrinters(candidates);
    for (auto it = candidates.begin(); it != candidates.end();) {
        if (Stopped()) return;
        if (ValidateNetworkPrinter(*it)) {
            SendNotificationsToCallback(DISCOVERY_DEVICE_FOUND, *it);
            ++it;
        } else {
            it = candidates.erase(it);
        }
    }
}

// ---------------------------------------------------------------- USB

void DeviceDiscovery::DiscoverUsb() {
    std::vector<PrintingDevice> candidates;
    USBDiscovery usb;
    usb.DiscoverDevices(candidates);
    if (Stopped()) return;
    ReconcileDiscoveredPrinters(candidates);
    for (const PrintingDevice& d : candidates) {
        if (Stopped()) return;
        SendNotificationsToCallback(DISCOVERY_DEVICE_FOUND, d);
    }
}

// ---------------------------------------------------------------- broadcast

void DeviceDiscovery::DiscoverSNMPBroadcast(const std::vector<_NetworkAttributes>& networks) {
    for (const _NetworkAttributes& network : networks) {
        if (Stopped()) return;
        const CKString broadcastText = CIPAddress::CreateBroadcastOrMulticast(network.m_csIPAddress,
                                                                              network.m_csSubnetMask);
        CIPAddress broadcast(broadcastText, true);
        if (broadcastText.IsEmpty() || !broadcast.GetSockAddr()) continue;
        std::vector<CKString> taken;
        std::vector<PrintingDevice> candidates;
        for (int attempt = 0; attempt < kBroadcastAttempts; ++attempt) {
            if (Stopped()) return;
            Fd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            if (fd.fd < 0) break;
            const int on = 1;
            ::setsockopt(fd.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::bind(fd.fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
            const int32_t id = RandomId();
            uint8_t request[500];
            CSNMPWrapper codec;
            const int32_t n = codec.BuildGetRequest(request, sizeof request, Community(), kSysObjectIdNarrow, id);
            if (n <= 0) break;
            broadcast.SetPortW(NetioPorts::SnmpPort());
            if (::sendto(fd.fd, request, static_cast<size_t>(n), 0, broadcast.GetSockAddr(), sizeof(sockaddr_in)) < 0)
                break;
            // The first answer within the wait, then answers at most the
            // wait apart.
            bool any = false;
            for (;;) {
                const auto start = Clock::now();
                bool ready = false;
                while (!Stopped() && MsSince(start) < m_broadcastWaitMs) {
                    pollfd p{fd.fd, POLLIN, 0};
                    const int r = ::poll(&p, 1, 20);
                    if (r > 0) {
                        ready = true;
                        break;
                    }
                    if (r < 0 && errno != EINTR) break;
                }
                if (!ready || Stopped()) break;
                uint8_t answer[1472];
                sockaddr_in from{};
                socklen_t fromLength = sizeof from;
                const ssize_t got = ::recvfrom(fd.fd, answer, sizeof answer, MSG_TRUNC,
                                               reinterpret_cast<sockaddr*>(&from), &fromLength);
                if (got <= 0 || static_cast<size_t>(got) > sizeof answer) continue;
                any = true;
                CKString sysObjectId;
                if (!ReadSysObjectId(answer, static_cast<size_t>(got), id, sysObjectId)) continue;
                const CKString source = CIPAddress::ConvertSockaddrToStr(reinterpret_cast<sockaddr*>(&from),
                                                                         CIPAddress::kNumericHost);
                if (source.IsEmpty() || source == broadcastText) continue;
                bool dup = false;
                for (const CKString& t : taken) dup = dup || t == source;
                if (dup) continue;
                taken.push_back(source);
                PrintingDevice d(source);
                d.SetSubnetMask(network.m_csSubnetMask);
                d.SetSysObjectId(sysObjectId);
                d.SetDiscoveryType(PrintingDevice::DISCOVERY_SNMP_BROADCAST);
                candidates.push_back(d);
            }
            if (Stopped()) return;
            if (!any) break;  // a silent attempt ends this network
            CheckCandidates(candidates);
        }
    }
}

// ---------------------------------------------------------------- sweep

void DeviceDiscovery::DiscoverUsingNetworkSweep(const std::vector<_NetworkAttributes>& networks) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const _NetworkAttributes& network : networks) {
            if (Stopped()) return;
            SweepNetwork(network);
        }
    }
}

void DeviceDiscovery::SweepNetwork(const _NetworkAttributes& network) {
    uint32_t firstNet = 0, lastNet = 0;
    if (!CIPAddress::GetBroadcastSweepRange(network.m_csIPAddress, network.m_csSubnetMask, firstNet, lastNet)) return;
    const uint32_t mask = ntohl(CIPAddress::GetLong(network.m_csSubnetMask));
    const uint64_t size = static_cast<uint64_t>(~mask) + 1;
    if (size > MaximumSweepAddresses()) return;  // too wide: not swept
    uint32_t dest = ntohl(firstNet);
    uint32_t asked = 0;
    const uint32_t last = ntohl(lastNet);
    const uint16_t port = NetioPorts::SnmpPort();
    std::vector<PrintingDevice> candidates;
    bool endAfterBatch = false;

    struct Slot {
        Fd fd;
        uint32_t destination = 0;
        int32_t id = 0;
        bool pending = false;
    };
    while (dest <= last && !endAfterBatch) {
        if (Stopped()) return;
        std::vector<Slot> slots;
        slots.reserve(kSweepSlots);
        while (dest <= last && !Stopped() && slots.size() < static_cast<size_t>(kSweepSlots)) {
            Slot slot;
            slot.destination = dest;
            slot.fd = Fd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(dest);
            uint8_t request[512];
            slot.id = RandomId();
            CSNMPWrapper codec;
            const int32_t n = codec.BuildGetRequest(request, sizeof request, Community(), kSysObjectIdNarrow, slot.id);
            bool sent = false;
            if (slot.fd.fd >= 0 && n > 0 &&
                ::connect(slot.fd.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
                sent = ::send(slot.fd.fd, request, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
                if (!sent && errno != EAGAIN && errno != ECONNREFUSED) endAfterBatch = true;
            } else {
                endAfterBatch = true;
            }
            slot.pending = sent;
            slots.push_back(std::move(slot));
            // Step: an address ending in 255 is followed by x.y.(z+1).1.
            if ((dest & 0xFF) == 255)
                dest = (dest & ~0xFFu) + 0x101;
            else
                ++dest;
            if (dest == 0) break;
        }
        const auto sentAt = Clock::now();
        for (;;) {
            if (Stopped()) return;
            std::vector<pollfd> polls;
            std::vector<size_t> which;
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i].pending) {
                    polls.push_back({slots[i].fd.fd, POLLIN, 0});
                    which.push_back(i);
                }
            if (polls.empty()) break;
            if (MsSince(sentAt) > m_sweepWaitMs) break;  // the rest are given up
            const int ready = ::poll(polls.data(), polls.size(), 20);
            if (ready <= 0) continue;
            for (size_t k = 0; k < polls.size(); ++k) {
                if (!(polls[k].revents & (POLLIN | POLLERR))) continue;
                Slot& slot = slots[which[k]];
                uint8_t answer[1472];
                const ssize_t got = ::recv(slot.fd.fd, answer, sizeof answer, MSG_TRUNC);
                if (got < 0 && errno == EAGAIN) continue;
                slot.pending = false;  // answered, refused or failed: done
                if (got <= 0 || static_cast<size_t>(got) > sizeof answer) continue;
                CKString sysObjectId;
                if (!ReadSysObjectId(answer, static_cast<size_t>(got), slot.id, sysObjectId)) continue;
                PrintingDevice d(Dotted(slot.destination));
                d.SetSubnetMask(network.m_csSubnetMask);
                d.SetSysObjectId(sysObjectId);
                d.SetDiscoveryType(PrintingDevice::DISCOVERY_NETWORK_SWEEP);
                candidates.push_back(d);
            }
        }
        CheckCandidates(candidates);
        asked += static_cast<uint32_t>(slots.size());
        if (m_sweepProgress) m_sweepProgress(network.m_csIPAddress, asked);
    }
}

// ---------------------------------------------------------------- walk-up

void DeviceDiscovery::StartListeningForWalkup() {
    {
        OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
        m_walkupStop = std::make_shared<plat::Event>(true, false);
    }
    StartWorker(Kind::kWalkup, {});
}

void DeviceDiscovery::StopListeningForWalkup() {
    OwnedCriticalResource owner(m_lock, __FILE__, __LINE__, false);
    if (m_walkupStop) m_walkupStop->Set();
}
