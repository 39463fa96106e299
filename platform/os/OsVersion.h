#pragma once
// The version of the Windows system the stand-ins present.
//
// By default a recent 64-bit Windows 10 workstation (10.0.19045, no service
// pack). Tests and the demo may present another system, either for the
// process with SetOsVersionProfile, or through the environment variable
// KOVRA_OS_VERSION, read on every call while no profile is set:
//     "<major>.<minor>[.<build>][;<kind>][;<architecture>][;<service pack>]"
// kind: "workstation" (default), "server" or "dc"; architecture: "x64"
// (default), "x86" or "ia64"; the service pack is free text, e.g.
//     KOVRA_OS_VERSION="6.1.7601;server;x64;Service Pack 1"
// A text that can't be read is ignored (the default applies).

#include <cstdint>
#include <string>

namespace plat {

inline constexpr uint32_t VER_PLATFORM_WIN32_NT = 2;
inline constexpr uint8_t VER_NT_WORKSTATION = 1;
inline constexpr uint8_t VER_NT_DOMAIN_CONTROLLER = 2;
inline constexpr uint8_t VER_NT_SERVER = 3;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_INTEL = 0;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_IA64 = 6;
inline constexpr uint16_t PROCESSOR_ARCHITECTURE_AMD64 = 9;

// OSVERSIONINFOEX with the native processor architecture.
struct OsVersionInfo {
    uint32_t majorVersion = 10;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 19045;
    uint32_t platformId = VER_PLATFORM_WIN32_NT;
    std::u16string servicePack;  // szCSDVersion, empty without one
    uint16_t servicePackMajor = 0;
    uint16_t servicePackMinor = 0;
    uint8_t productType = VER_NT_WORKSTATION;
    uint16_t processorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
};

// The presented system (see above). Always succeeds.
OsVersionInfo GetOsVersion();
// Presents the given system to the whole process until reset.
void SetOsVersionProfile(const OsVersionInfo& info);
void ResetOsVersionProfile();
// Reads the KOVRA_OS_VERSION form; false (out untouched) when it can't.
bool ParseOsVersionProfile(const std::string& text, OsVersionInfo& out);

}  // namespace plat
