#pragma once
// SettingsInstanceId: which settings instance (current settings, defaults,
// capabilities, ...) a setting belongs to. 23001 is the wildcard instance
// and the parent of every instance.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace DataModelIds {
// Stored in registrations and notifications: never change a number.
enum SettingsEnum : int32_t {
    SETTINGS_ANY = 23001,
    SETTINGS_CURRENT = 23002,
    SETTINGS_DEFAULT = 23003,
    SETTINGS_CAPABILITIES = 23004,
    SETTINGS_SUPPLEMENTAL_DEFAULT = 23005,
    SETTINGS_PRINTER_DEFAULT = 23006,
    SETTINGS_CBRS = 23007,
    SETTINGS_TEMP = 23008,
};
} // namespace DataModelIds

class SettingsInstanceId {
public:
    constexpr SettingsInstanceId() noexcept : m_eSettingsEnum(DataModelIds::SETTINGS_ANY) {}
    constexpr SettingsInstanceId(DataModelIds::SettingsEnum settings) noexcept : m_eSettingsEnum(settings) {}
    constexpr SettingsInstanceId(const SettingsInstanceId& other) noexcept = default;
    constexpr SettingsInstanceId& operator=(const SettingsInstanceId& other) noexcept = default;
    ~SettingsInstanceId() = default;

    constexpr DataModelIds::SettingsEnum GetSettingsEnum() const noexcept { return m_eSettingsEnum; }
    constexpr uint32_t GetValueForChecksum() const noexcept { return static_cast<uint32_t>(m_eSettingsEnum); }

    constexpr bool operator==(const SettingsInstanceId& other) const noexcept
    {
        return m_eSettingsEnum == other.m_eSettingsEnum;
    }
    constexpr bool operator!=(const SettingsInstanceId& other) const noexcept { return !(*this == other); }
    constexpr bool operator<(const SettingsInstanceId& other) const noexcept
    {
        return m_eSettingsEnum < other.m_eSettingsEnum;
    }

    // Equal, or either side is the wildcard.
    constexpr bool IsEqualWithWildcards(const SettingsInstanceId& other) const noexcept
    {
        return *this == other || IsWildcard() || other.IsWildcard();
    }
    // Equal, or the other (right-hand) side is the wildcard.
    constexpr bool IsEqualWithWildcardsOnlyOnRight(const SettingsInstanceId& other) const noexcept
    {
        return *this == other || other.IsWildcard();
    }
    constexpr bool IsWildcard() const noexcept { return m_eSettingsEnum == DataModelIds::SETTINGS_ANY; }
    constexpr bool HasParent() const noexcept { return !IsWildcard(); }
    // Every instance's parent is the wildcard instance (also the wildcard's own).
    constexpr SettingsInstanceId GetParent() const noexcept { return SettingsInstanceId(); }

    // "SETTINGS_ANY" ... "SETTINGS_TEMP"; "UNKNOWN!" for any other number.
    static CKString GetDebugDisplayString(DataModelIds::SettingsEnum settings);
    static const char* GetDebugDisplayName(DataModelIds::SettingsEnum settings) noexcept;
    CKString GetEnumDebugDisplayString() const { return GetDebugDisplayString(m_eSettingsEnum); }
    void Dump() const {}

private:
    DataModelIds::SettingsEnum m_eSettingsEnum;
};
