#pragma once
// DriverVersion: a driver version of four 16-bit numbers (a.b.c.d), ordered
// number by number, most significant first. All four 0 means no version.

#include <cstdint>

#include "toolbox/core/CKString.h"

class DriverVersion {
public:
    constexpr DriverVersion() noexcept = default;
    // The 64-bit form: high = a << 16 | b, low = c << 16 | d.
    constexpr DriverVersion(uint32_t high, uint32_t low) noexcept
        : m_wParts{static_cast<uint16_t>(high >> 16), static_cast<uint16_t>(high & 0xFFFF),
                   static_cast<uint16_t>(low >> 16), static_cast<uint16_t>(low & 0xFFFF)} {}
    constexpr DriverVersion(uint16_t a, uint16_t b, uint16_t c, uint16_t d) noexcept : m_wParts{a, b, c, d} {}

    constexpr uint16_t GetPart(int index) const noexcept { return index >= 0 && index < 4 ? m_wParts[index] : 0; }
    constexpr uint32_t GetHigh() const noexcept { return (static_cast<uint32_t>(m_wParts[0]) << 16) | m_wParts[1]; }
    constexpr uint32_t GetLow() const noexcept { return (static_cast<uint32_t>(m_wParts[2]) << 16) | m_wParts[3]; }
    constexpr bool IsEmpty() const noexcept { return GetHigh() == 0 && GetLow() == 0; }

    // "a.b.c.d"
    CKString GetVersionDisplayString() const;
    // "DriverVersion: a.b.c.d", or "DriverVersion: none"
    CKString GetDumpDisplayString(bool verbose = false) const;

    friend constexpr bool operator==(const DriverVersion& x, const DriverVersion& y) noexcept {
        return x.GetHigh() == y.GetHigh() && x.GetLow() == y.GetLow();
    }
    friend constexpr bool operator!=(const DriverVersion& x, const DriverVersion& y) noexcept { return !(x == y); }
    friend constexpr bool operator<(const DriverVersion& x, const DriverVersion& y) noexcept {
        return x.GetHigh() != y.GetHigh() ? x.GetHigh() < y.GetHigh() : x.GetLow() < y.GetLow();
    }

private:
    uint16_t m_wParts[4] = {0, 0, 0, 0};
};

// The version of the running build.
extern const DriverVersion gkoCurrentBuildDriverVersion;
