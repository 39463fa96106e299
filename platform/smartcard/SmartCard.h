#pragma once
// The platform's smart-card service (PC/SC), on pcsc-lite, which is opened
// at run time ("libpcsclite.so.1"): a machine without it answers every call
// with SCARD_E_NO_SERVICE, as the platform does when its service is missing.
// Reader names come back as UTF-16 multi-strings (each name NUL-ended, one
// more NUL at the end); the result codes are the platform's.

#include <cstdint>
#include <string>

namespace plat {

using SCardContext = intptr_t;

inline constexpr uint32_t SCARD_SCOPE_USER = 0;
inline constexpr int32_t SCARD_S_SUCCESS = 0;
inline constexpr int32_t SCARD_E_NO_SERVICE = static_cast<int32_t>(0x8010001D);
inline constexpr int32_t SCARD_E_SERVICE_STOPPED = static_cast<int32_t>(0x8010001E);
inline constexpr int32_t SCARD_E_NO_READERS_AVAILABLE = static_cast<int32_t>(0x8010002E);
inline constexpr int32_t SCARD_E_INVALID_HANDLE = static_cast<int32_t>(0x80100003);

int32_t SCardEstablishContext(uint32_t scope, SCardContext* context);
int32_t SCardIsValidContext(SCardContext context);
// All readers of all groups.
int32_t SCardListReadersW(SCardContext context, std::u16string& readers);
int32_t SCardReleaseContext(SCardContext context);

}  // namespace plat
