/*
 * Runs `host discover`: it turns the options into up to three DeviceDiscovery objects, starts them
 * and waits until they are done or a signal arrives. The objects report through one callback,
 * OnDiscovery, which prints device lines and updates a Report under its lock; the main loop polls
 * that Report. The whole command line and the walk-up port are checked before a search starts.
 * Device lines go to standard output and everything else in a run to standard error, so the result
 * can be piped. Addresses that failed recently are read from the registry before the sweep and
 * named at the end.
 */
#include "host/Discover.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/Status.h"
#include "netio/common/IPAddress.h"
#include "netio/common/NetioPorts.h"
#include "netio/device/PrintingDevice.h"
#include "netio/discovery/DeviceDiscovery.h"
#include "platform/registry/Registry.h"
#include "platform/win/Text.h"

namespace host {

namespace {

constexpr int kExitRan = 0;
constexpr int kExitUnavailable = 1;
// The shell convention for a process ended by SIGINT, 128 + 2. SIGTERM is answered with the same
// code, as both signals share one handler.
constexpr int kExitInterrupted = 130;
// One day, 86,400 seconds: the upper limit for --walkup.
constexpr long kMaximumWalkupSeconds = 24L * 3600;

// Set by the signal handler and polled by the main loop. This type can be written from a handler;
// printing, locking or freeing memory there could deadlock, so all cleanup is left to the loop.
volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Takes the stream as a parameter because the parser also receives this function, while the
// command itself prints to standard error when no search was named.
void PrintDiscoverUsage(FILE* to) {
    std::fputs(
        "usage: host discover [--usb] [--broadcast] [--sweep ADDRESS/MASK]... [--walkup SECONDS]\n"
        "                     [-t SECONDS] [-r RETRIES] [--community NAME] [--snmp-port PORT]\n"
        "                     [--walkup-port PORT] [--listen ADDRESS] [--fresh]\n"
        "                     [--sys-root DIR --dev-root DIR]\n"
        "\n"
        "Finds printing devices and prints each one once, as a tab-separated line:\n"
        "address (usb:VENDOR:PRODUCT for USB), model, maker device (yes, no, - unknown)\n"
        "and how it was found (usb, broadcast, sweep, walkup). Progress goes to\n"
        "standard error.\n"
        "\n"
        "  --usb                 USB printers attached to this computer\n"
        "  --broadcast           an SNMP broadcast on each of this computer's networks\n"
        "  --sweep ADDRESS/MASK  asks every host address of the network (MASK: a prefix\n"
        "                        length of 20 to 30, or a dotted mask; repeatable); at most\n"
        "                        4,096 addresses unless the machine setting\n"
        "                        \"Software\\Kovra\\utility\\discovery\" \"MaximumSweepAddresses\"\n"
        "                        allows more\n"
        "  --walkup SECONDS      listens for walk-up install messages of printers for\n"
        "                        SECONDS, or until the first walk-up notification\n"
        "  -t, --timeout SECONDS one SNMP try's wait (default 1)\n"
        "  -r, --retries N       the tries after the first (default 1)\n"
        "  --community NAME      SNMP community (default \"public\")\n"
        "  --snmp-port PORT      the agents' UDP port (default 161)\n"
        "  --walkup-port PORT    the walk-up install port (default 1204)\n"
        "  --listen ADDRESS      listens for walk-up messages on this IPv4 address of the\n"
        "                        computer only (default: every address)\n"
        "  --fresh               asks again the addresses whose identification failed in\n"
        "                        the last 10 minutes (otherwise skipped, and counted)\n"
        "  --sys-root DIR        look for USB printers below DIR instead of /sys\n"
        "  --dev-root DIR        ... and their device nodes below DIR instead of /dev\n"
        "\n"
        "Exit codes: 0 the searches ran (whether or not a device was found), 1 a search\n"
        "is not available, 2 bad command line, 130 interrupted.\n",
        to);
}

// One --sweep network after checking. The mask is kept in dotted form even if a prefix length was
// given.
struct Network {
    std::string text;  // as given
    CKString address;
    CKString mask;
    // Counts every address, including the network's own and the broadcast address: a /24 holds
    // 256. It is compared with the sweep limit.
    uint64_t size = 0;  // addresses the network holds
};

// "ADDRESS/MASK": a dotted decimal IPv4 address and a prefix length or a
// dotted (contiguous) mask. False with a message for anything else.
bool ParseNetwork(const std::string& text, Network& out) {
    // Both sides of the slash must be non-empty. The output is filled only at the end, so a
    // refused text leaves it untouched.
    const size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= text.size()) {
        std::fprintf(stderr, "host discover: --sweep wants ADDRESS/MASK, not \"%s\"\n", text.c_str());
        return false;
    }
    const CKString address = CKString::FromUtf8(text.substr(0, slash));
    const std::string maskText = text.substr(slash + 1);
    if (!CIPAddress::ValidateIPFormat(address, IP_VERSION_4, true)) {
        std::fprintf(stderr, "host discover: \"%s\" is not an IPv4 address\n", text.substr(0, slash).c_str());
        return false;
    }
    // Stays -1 unless one of the two notations below yields a valid length, so a single test
    // afterwards covers every kind of bad mask.
    int prefix = -1;
    if (maskText.find('.') == std::string::npos) {
        // At most two digits reach atoi, so it can't overflow and sees no sign; "33" to "99" are
        // then dropped by the check against 32.
        if (maskText.size() <= 2 && maskText.find_first_not_of("0123456789") == std::string::npos)
            prefix = std::atoi(maskText.c_str());
        if (prefix > 32) prefix = -1;
    } else if (CIPAddress::ValidateIPFormat(CKString::FromUtf8(maskText), IP_VERSION_4, true)) {
        const uint32_t network = CIPAddress::GetLong(CKString::FromUtf8(maskText));
        const uint32_t mask = (network & 0xFF) << 24 | (network >> 8 & 0xFF) << 16 | (network >> 16 & 0xFF) << 8 |
                              (network >> 24 & 0xFF);
        const uint32_t inverted = ~mask;
        if ((inverted & (inverted + 1)) == 0) {  // ones, then zeros
            prefix = 0;
            for (uint32_t m = mask; m & 0x80000000u; m <<= 1) ++prefix;
        }
    }
    if (prefix < 0) {
        std::fprintf(stderr, "host discover: \"%s\" is not a network mask\n", maskText.c_str());
        return false;
    }
    // A /31 or /32 leaves no address between the network's own and the broadcast address.
    if (prefix > 30) {
        std::fprintf(stderr, "host discover: the network %s has no host addresses to sweep\n", text.c_str());
        return false;
    }
    out.text = text;
    out.address = address;
    // Needs 64 bits: prefix 0 gives 2^32, which a 32-bit number can't hold. Prefix 20 gives 4,096.
    out.size = uint64_t{1} << (32 - prefix);
    // Shifting a 32-bit value by 32 is undefined in C++, so prefix 0 gets its mask directly.
    const uint32_t mask = prefix == 0 ? 0 : 0xFFFFFFFFu << (32 - prefix);
    out.mask.Format(u"%u.%u.%u.%u", mask >> 24 & 0xFF, mask >> 16 & 0xFF, mask >> 8 & 0xFF, mask & 0xFF);
    return true;
}

// What the callbacks share: the lines printed so far (each device once,
// whichever search found it) and the completions seen.
struct Report {
    // Guards the members below while searches run: the callback changes them as the main loop
    // reads them.
    std::mutex lock;
    std::set<std::string> seen;
    // Raised once for each DISCOVERY_COMPLETE; the main loop compares it with the number of search
    // objects it started.
    int completions = 0;
    // Counts printed lines, not callbacks, so a device that a second search finds again isn't
    // counted twice.
    int found = 0;
    // Ends the wait for walk-up messages before its time is up.
    bool walkupNotified = false;
};

// These words are the fourth column of the output and are listed in the usage text, so scripts may
// depend on them.
const char* TypeText(PrintingDevice::DiscoveryTypes type) {
    switch (type) {
    case PrintingDevice::DISCOVERY_USB: return "usb";
    case PrintingDevice::DISCOVERY_SNMP_BROADCAST: return "broadcast";
    case PrintingDevice::DISCOVERY_NETWORK_SWEEP: return "sweep";
    case PrintingDevice::DISCOVERY_WALKUP: return "walkup";
    default: return "other";
    }
}

// One field of a line: no tabs or line ends inside.
std::string Field(const CKString& text) {
    // Each separator character becomes a blank and an empty text becomes "-", so every line keeps
    // its four columns.
    std::string s = text.ToUtf8();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s.empty() ? std::string("-") : s;
}

// The callback shared by all searches; userData is the Report given to Initialize. The lock is
// held to the end, which keeps the counters consistent and stops two devices from mixing their
// output.
void OnDiscovery(DiscoveryCallbackType type, PrintingDevice* device, void* userData) {
    Report& report = *static_cast<Report*>(userData);
    std::lock_guard<std::mutex> guard(report.lock);
    if (type == DISCOVERY_COMPLETE) {
        ++report.completions;
        return;
    }
    if (!device) return;
    if (type == DISCOVERY_WALKUP_REQUEST) report.walkupNotified = true;
    std::string address = Field(device->GetAddress());
    // A USB printer has no address, so its vendor and product ids stand in for one.
    if (device->GetAddress().IsBlank())
        address = "usb:" + Field(device->GetUsbVendorId()) + ":" + Field(device->GetUsbProductId());
    // Without a system object id the maker can't be judged, hence "-" and not "no".
    const char* maker = device->GetSysObjectId().IsBlank() ? "-" : device->IsKovraDevice() ? "yes" : "no";
    const char* how = type == DISCOVERY_WALKUP_REQUEST ? "walkup" : TypeText(device->GetDiscoveryType());
    // A network device found by two searches is listed once. USB printers
    // have no address (two of one model are two lines, as the library
    // reports each once), and a walk-up notification is news of its own.
    const bool once = type == DISCOVERY_DEVICE_FOUND && !device->GetAddress().IsBlank();
    // The order of the test matters: insert runs only for devices that are to be listed once. A
    // walk-up notification is therefore printed even when its address was seen, and doesn't itself
    // mark the address as seen.
    if (!once || report.seen.insert(address).second) {
        ++report.found;
        std::printf("%s\t%s\t%s\t%s\n", address.c_str(), Field(device->GetModel()).c_str(), maker, how);
        // Shows each device as soon as it is found, even when the output goes to a pipe, which
        // would otherwise be buffered until much later.
        std::fflush(stdout);
    }
    // The callback has to release the device it was handed, and does so for a duplicate that
    // wasn't printed too.
    DeviceDiscovery::ReleaseObject(device);
}

// The listener ends quietly when its port cannot be bound: tell the user
// before listening. Empty when the port can be bound.
std::string WalkupPortProblem(uint16_t port, uint32_t address) {
    // Binds a throwaway socket to the port and closes it again at once, so that the real listener
    // can take the port afterwards.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::strerror(errno);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // The address is already in network byte order, from inet_pton or htonl; only the port is
    // converted here.
    sa.sin_addr.s_addr = address;
    std::string problem;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) problem = std::strerror(errno);
    ::close(fd);
    return problem;
}

// The addresses a sweep of the network asks: the sweep range, where an
// address ending in 255 is followed by the next one ending in 1.
uint64_t SweptAddresses(const Network& n) {
    // Used for the progress messages, where Network::size would be too high because it includes
    // addresses that are never asked.
    uint32_t first = 0, last = 0;
    if (!CIPAddress::GetBroadcastSweepRange(n.address, n.mask, first, last)) return 0;
    uint64_t count = 0;
    for (uint64_t a = ntohl(first); a <= ntohl(last); ++a)
        if ((a & 0xFF) != 0 || a == ntohl(first)) ++count;
    return count;
}

// The addresses of the networks whose identification failed within the
// failure memory (the sweep does not ask them again), read from the user's
// memory of failures; with fresh they are forgotten instead, and asked.
std::vector<std::string> RecentlyFailed(const std::vector<Network>& networks, bool fresh) {
    // Stays empty when there is no failure memory, when no network was named, and with fresh,
    // since forgotten addresses are asked again and not skipped.
    std::vector<std::string> failed;
    plat::HKEY key = plat::kNullKey;
    // Write access is requested only if entries are to be deleted; reading gets by with less.
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, u"Software\\Kovra\\utility\\LastFailedGetIdentification", 0,
                           fresh ? plat::KEY_ALL_ACCESS : plat::KEY_READ, &key) != plat::ERROR_SUCCESS)
        return failed;
    std::vector<std::u16string> names;
    // All names are collected before the loop, so deleting values in it can't disturb the
    // enumeration.
    plat::RegEnumValueNames(key, names);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    for (const std::u16string& name : names) {
        uint32_t type = 0, when = 0;
        std::vector<uint8_t> data;
        // Each value is named after an address and holds the time of its failure as a DWORD.
        // Values of another type or size are passed over.
        if (plat::RegQueryValue(key, name, &type, &data) != plat::ERROR_SUCCESS || type != plat::REG_DWORD ||
            !plat::RegDecodeDword(data.data(), data.size(), when))
            continue;
        // A time in the future, as after the clock was set back, is ignored. A failure exactly as
        // old as the memory span still counts.
        if (when > now || now - when > PrintingDevice::kFailureMemorySeconds) continue;
        const std::string text = plat::Utf16ToUtf8(name);
        in_addr address{};
        if (::inet_pton(AF_INET, text.c_str(), &address) != 1) continue;
        for (const Network& n : networks) {
            in_addr net{}, mask{};
            if (::inet_pton(AF_INET, n.address.ToUtf8().c_str(), &net) != 1 ||
                ::inet_pton(AF_INET, n.mask.ToUtf8().c_str(), &mask) != 1)
                continue;
            // Both sides are in network byte order, so they can be masked and compared without
            // converting.
            if ((address.s_addr & mask.s_addr) != (net.s_addr & mask.s_addr)) continue;
            if (fresh)
                plat::RegDeleteValue(key, name);
            else
                failed.push_back(text);
            // One matching network is enough. Without this, an address inside two overlapping
            // networks would be listed twice.
            break;
        }
    }
    plat::RegCloseKey(key);
    return failed;
}

}  // namespace

// Goes through four stages: check the options, start the searches, wait, then stop them and sum
// up. Finding no device is still success; the exit code tells only whether the searches ran.
int RunDiscoverCommand(int argc, char** argv) {
    DeviceOptions options;
    bool usb = false, broadcast = false;
    // -1 means that --walkup wasn't given; the smallest accepted value is 1.
    long walkupSeconds = -1;
    uint16_t walkupPort = 0;
    std::vector<Network> networks;
    enum { kUsb, kBroadcast, kSweep, kWalkup, kWalkupPort, kListen, kFresh };
    uint32_t listenAddress = htonl(INADDR_ANY);
    std::string listenText;
    bool fresh = false;
    std::vector<Option> table = DeviceOptionTable();
    table.insert(table.end(), {{kUsb, "usb", 0, nullptr},
                               {kBroadcast, "broadcast", 0, nullptr},
                               {kSweep, "sweep", 0, "a network (ADDRESS/MASK)"},
                               {kWalkup, "walkup", 0, "a number of seconds"},
                               {kWalkupPort, "walkup-port", 0, "a UDP port"},
                               {kListen, "listen", 0, "an IPv4 address"},
                               {kFresh, "fresh", 0, nullptr}});
    CommandLine line;
    if (const int rc = ParseCommandLine("discover", argc, argv, table, PrintDiscoverUsage, line, 0); rc >= 0)
        return rc;
    for (const OptionValue& o : line.options) {
        // A negative result is a bad value, a positive one means the option was a shared device
        // option and is dealt with, and 0 leaves it to the branches below.
        const int taken = TakeDeviceOption(o, options, "discover");
        if (taken < 0) return kExitUsage;
        if (taken > 0) continue;
        if (o.id == kUsb) {
            usb = true;
        } else if (o.id == kBroadcast) {
            broadcast = true;
        } else if (o.id == kFresh) {
            fresh = true;
        } else if (o.id == kListen) {
            in_addr a{};
            if (::inet_pton(AF_INET, o.value.c_str(), &a) != 1) {
                std::fprintf(stderr, "host discover: --listen wants an IPv4 address of this computer, not \"%s\"\n",
                             o.value.c_str());
                return kExitUsage;
            }
            listenAddress = a.s_addr;
            listenText = o.value;
        } else if (o.id == kSweep) {
            Network network;
            if (!ParseNetwork(o.value, network)) return kExitUsage;
            networks.push_back(network);
        } else {
            // Only --walkup and --walkup-port are left at this point; they share the number check
            // and differ in the upper limit.
            const std::string& value = o.value;
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            const long highest = o.id == kWalkup ? kMaximumWalkupSeconds : 65535;
            if (value.empty() || *end || number < 1 || number > highest) {
                std::fprintf(stderr, "host discover: %s wants a number from 1 to %ld, not \"%s\"\n",
                             o.spelling.c_str(), highest, value.c_str());
                return kExitUsage;
            }
            if (o.id == kWalkup)
                walkupSeconds = number;
            else
                walkupPort = static_cast<uint16_t>(number);
        }
    }
    // --walkup-port, --listen and --fresh only modify a search, so they don't count as one.
    if (!usb && !broadcast && networks.empty() && walkupSeconds < 0) {
        std::fprintf(stderr, "host discover: say what to search (--usb, --broadcast, --sweep, --walkup)\n");
        PrintDiscoverUsage(stderr);
        return kExitUsage;
    }
    const uint32_t maximum = DeviceDiscovery::MaximumSweepAddresses();
    for (const Network& n : networks) {
        // Each network is checked by itself, not the sum. With a limit of 4,096 a /20 just passes
        // and a /19, with 8,192 addresses, is refused.
        if (n.size > maximum) {
            std::fprintf(stderr,
                         "host discover: the network %s holds %llu addresses; a sweep covers at most %u "
                         "(the machine setting \"MaximumSweepAddresses\" can allow more)\n",
                         n.text.c_str(), static_cast<unsigned long long>(n.size), maximum);
            return kExitUsage;
        }
    }
    ApplyDeviceOptions(options);
    // Must come before the port test and the listener, as both ask NetioPorts for the port. 0
    // means that no port was given.
    if (walkupPort) NetioPorts::SetWalkupPortOverride(walkupPort, walkupPort);
    const CKString community = CKString::FromUtf8(options.community);
    if (walkupSeconds > 0) {
        const std::string problem = WalkupPortProblem(NetioPorts::WalkupPort(), listenAddress);
        if (!problem.empty()) {
            std::fprintf(stderr, "host discover: the walk-up port %u%s%s is not available: %s\n",
                         unsigned(NetioPorts::WalkupPort()), listenText.empty() ? "" : " on ", listenText.c_str(),
                         problem.c_str());
            return kExitUnavailable;
        }
    }

    // Installed before any search starts, so an early Ctrl+C also takes the orderly way out
    // through the main loop.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // Declared before the discovery objects, which hold a pointer to it, and so destroyed after
    // them on every path.
    Report report;
    const ModelsToDiscover anyModel;
    // The number of completions to wait for: one per search object, not per kind of search. --usb
    // and --broadcast together add 1.
    int searches = 0;
    // Three discovery objects: the local searches (USB, broadcast), the
    // sweeps of the named networks (a sweep type on the local object would
    // also sweep the computer's own networks) and the walk-up listener.
    std::unique_ptr<DeviceDiscovery> local, sweep, walkup;
    if (usb || broadcast) {
        std::vector<PrintingDevice::DiscoveryTypes> types;
        if (usb) types.push_back(PrintingDevice::DISCOVERY_USB);
        if (broadcast) types.push_back(PrintingDevice::DISCOVERY_SNMP_BROADCAST);
        local = std::make_unique<DeviceDiscovery>();
        local->Initialize(&report, OnDiscovery, types, anyModel, community, PrintingDevice::PDL_NONE);
        if (usb) std::fprintf(stderr, "host discover: looking for USB printers ...\n");
        if (broadcast) std::fprintf(stderr, "host discover: broadcasting on this computer's networks ...\n");
        local->DiscoverLocalDevices();
        ++searches;
    }
    // Runs before the sweep starts: with --fresh the remembered failures must be gone before their
    // addresses come up, and without it the list shows only failures from before this run.
    const std::vector<std::string> skipped = RecentlyFailed(networks, fresh);
    if (!networks.empty()) {
        sweep = std::make_unique<DeviceDiscovery>();
        sweep->Initialize(&report, OnDiscovery, {PrintingDevice::DISCOVERY_NETWORK_SWEEP}, anyModel, community,
                          PrintingDevice::PDL_NONE);
        // A line per batch of addresses asked.
        sweep->SetSweepProgress([&networks](const CKString& network, uint32_t asked) {
            // The progress callback gets just the network's address, so the text the user typed is
            // found again by comparing. It holds `networks` by reference, which is why that vector
            // must not change or go away while the sweep lives.
            for (const Network& n : networks)
                if (n.address == network)
                    std::fprintf(stderr, "host discover: %s: %u of %llu addresses asked\n", n.text.c_str(), asked,
                                 static_cast<unsigned long long>(SweptAddresses(n)));
        });
        for (const Network& n : networks) {
            std::fprintf(stderr, "host discover: sweeping %s (%llu addresses, two passes) ...\n", n.text.c_str(),
                         static_cast<unsigned long long>(SweptAddresses(n)));
            sweep->ExtendSearchToNetwork(n.mask, n.address);
        }
        ++searches;
    }
    // The time starts to run here, before the listener is set up. A steady clock keeps the wait
    // right even if the system time is changed.
    const auto walkupEnd = std::chrono::steady_clock::now() + std::chrono::seconds(walkupSeconds < 0 ? 0 : walkupSeconds);
    if (walkupSeconds > 0) {
        walkup = std::make_unique<DeviceDiscovery>();
        // The empty type list means no search of its own: this object is only there to listen, so
        // it isn't added to `searches`.
        walkup->Initialize(&report, OnDiscovery, {}, anyModel, community, PrintingDevice::PDL_NONE);
        walkup->SetWalkupListenAddress(listenAddress);
        std::fprintf(stderr, "host discover: listening for walk-up messages on UDP port %u%s%s for %ld s ...\n",
                     unsigned(NetioPorts::WalkupPort()), listenText.empty() ? "" : " of ", listenText.c_str(),
                     walkupSeconds);
        walkup->StartListeningForWalkup();
    }

    // Each search object sends one completion when its last worker ends.
    for (;;) {
        if (g_interrupted) break;
        bool done;
        {
            // The inner block releases the lock before the sleep, so the callbacks aren't held up
            // between polls.
            std::lock_guard<std::mutex> guard(report.lock);
            const bool searchesDone = report.completions >= searches;
            // A notification or the deadline ends the listening, but the loop goes on until the
            // other searches have completed too.
            const bool walkupDone =
                !walkup || report.walkupNotified || std::chrono::steady_clock::now() >= walkupEnd;
            done = searchesDone && walkupDone;
        }
        if (done) break;
        // An interrupt or a finished search is noticed after about 50 ms at the latest, without
        // keeping a processor busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (DeviceDiscovery* d : {local.get(), sweep.get(), walkup.get()})
        if (d) {
            // The listener is stopped in either case, since it has no end of its own to wait for;
            // the running searches are shut down early only after an interrupt.
            if (d == walkup.get()) d->StopListeningForWalkup();
            if (g_interrupted) d->ShutDown();
        }
    // Destroyed here, before the summary reads the Report without its lock.
    local.reset();
    sweep.reset();
    walkup.reset();
    if (g_interrupted) {
        std::fprintf(stderr, "host discover: interrupted\n");
        return kExitInterrupted;
    }
    // An interrupted run has returned by now, so this note and the total appear only after a full
    // run.
    if (!skipped.empty()) {
        std::string list;
        for (const std::string& a : skipped) list += (list.empty() ? "" : ", ") + a;
        std::fprintf(stderr, "host discover: %zu address%s skipped: failed within %u min (%s); --fresh asks again\n",
                     skipped.size(), skipped.size() == 1 ? "" : "es", PrintingDevice::kFailureMemorySeconds / 60,
                     list.c_str());
    }
    std::fprintf(stderr, "host discover: %d device%s found\n", report.found, report.found == 1 ? "" : "s");
    return kExitRan;
}

}  // namespace host
