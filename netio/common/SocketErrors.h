#pragma once
// Socket failures in the platform's numbering.
//
// The socket layer reports the Winsock code of a failure; on Linux the code
// is derived from errno (or from a getaddrinfo result) right after the
// failing call. ErrnoToSocketError maps every errno the socket calls give;
// an errno without its own code becomes WSASYSCALLFAILURE (10107).

#include <cstdint>

inline constexpr uint32_t KWSAEINTR = 10004;
inline constexpr uint32_t KWSAEBADF = 10009;
inline constexpr uint32_t KWSAEACCES = 10013;
inline constexpr uint32_t KWSAEFAULT = 10014;
inline constexpr uint32_t KWSAEINVAL = 10022;
inline constexpr uint32_t KWSAEMFILE = 10024;
inline constexpr uint32_t KWSAEWOULDBLOCK = 10035;
inline constexpr uint32_t KWSAEINPROGRESS = 10036;
inline constexpr uint32_t KWSAEALREADY = 10037;
inline constexpr uint32_t KWSAENOTSOCK = 10038;
inline constexpr uint32_t KWSAEDESTADDRREQ = 10039;
inline constexpr uint32_t KWSAEMSGSIZE = 10040;
inline constexpr uint32_t KWSAEPROTOTYPE = 10041;
inline constexpr uint32_t KWSAENOPROTOOPT = 10042;
inline constexpr uint32_t KWSAEPROTONOSUPPORT = 10043;
inline constexpr uint32_t KWSAESOCKTNOSUPPORT = 10044;
inline constexpr uint32_t KWSAEOPNOTSUPP = 10045;
inline constexpr uint32_t KWSAEPFNOSUPPORT = 10046;
inline constexpr uint32_t KWSAEAFNOSUPPORT = 10047;
inline constexpr uint32_t KWSAEADDRINUSE = 10048;
inline constexpr uint32_t KWSAEADDRNOTAVAIL = 10049;
inline constexpr uint32_t KWSAENETDOWN = 10050;
inline constexpr uint32_t KWSAENETUNREACH = 10051;
inline constexpr uint32_t KWSAENETRESET = 10052;
inline constexpr uint32_t KWSAECONNABORTED = 10053;
inline constexpr uint32_t KWSAECONNRESET = 10054;
inline constexpr uint32_t KWSAENOBUFS = 10055;
inline constexpr uint32_t KWSAEISCONN = 10056;
inline constexpr uint32_t KWSAENOTCONN = 10057;
inline constexpr uint32_t KWSAESHUTDOWN = 10058;
inline constexpr uint32_t KWSAETIMEDOUT = 10060;
inline constexpr uint32_t KWSAECONNREFUSED = 10061;
inline constexpr uint32_t KWSAENAMETOOLONG = 10063;
inline constexpr uint32_t KWSAEHOSTDOWN = 10064;
inline constexpr uint32_t KWSAEHOSTUNREACH = 10065;
inline constexpr uint32_t KWSANOTINITIALISED = 10093;
inline constexpr uint32_t KWSASYSCALLFAILURE = 10107;
inline constexpr uint32_t KWSATYPE_NOT_FOUND = 10109;
inline constexpr uint32_t KWSAHOST_NOT_FOUND = 11001;
inline constexpr uint32_t KWSATRY_AGAIN = 11002;
inline constexpr uint32_t KWSANO_RECOVERY = 11003;
inline constexpr uint32_t KWSANO_DATA = 11004;
inline constexpr uint32_t KWSA_NOT_ENOUGH_MEMORY = 8;

// The Winsock code of an errno value (0 for 0).
uint32_t ErrnoToSocketError(int err) noexcept;
// The Winsock code of a getaddrinfo/getnameinfo result (EAI_SYSTEM reads
// errno).
uint32_t AddrInfoErrorToSocketError(int eai) noexcept;
// The Winsock code of the calling thread's current errno.
uint32_t LastSocketError() noexcept;
