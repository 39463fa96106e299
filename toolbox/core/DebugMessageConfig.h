#pragma once
// Registry access of the diagnostics units (debug-message configuration and
// the test-automation switches), and the folder of their files.

#include <cstdint>
#include <string>

#include "toolbox/core/CKString.h"

namespace DebugMessageConfig {

// "SOFTWARE\Kovra\" followed by the component name.
CKString GetComponentKeyPath(const CKString& component);

// Reads a value of the key from HKEY_CURRENT_USER, else from
// HKEY_LOCAL_MACHINE. False when neither has it with the right type or the
// store cannot be read. Never throws.
bool ReadDword(const CKString& keyPath, const char16_t* valueName, uint32_t& value) noexcept;
bool ReadString(const CKString& keyPath, const char16_t* valueName, CKString& value) noexcept;

// Writes a value under HKEY_CURRENT_USER (the key is created). False on
// failure. Never throws.
bool WriteDword(const CKString& keyPath, const char16_t* valueName, uint32_t value) noexcept;
bool WriteString(const CKString& keyPath, const char16_t* valueName, const CKString& value) noexcept;

// $KOVRA_ROOT (default $XDG_DATA_HOME/kovra, else ~/.local/share/kovra), as
// a UTF-8 Linux path without a trailing slash.
std::string GetKovraRoot();

}  // namespace DebugMessageConfig
