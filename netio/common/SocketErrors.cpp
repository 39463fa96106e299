#include "netio/common/SocketErrors.h"

#include <cerrno>
#include <netdb.h>

uint32_t ErrnoToSocketError(int err) noexcept {
    switch (err) {
    case 0: return 0;
    case EINTR: return KWSAEINTR;
    case EBADF: return KWSAEBADF;
    case EACCES:
    case EPERM: return KWSAEACCES;
    case EFAULT: return KWSAEFAULT;
    case EINVAL: return KWSAEINVAL;
    case EMFILE:
    case ENFILE: return KWSAEMFILE;
    case EAGAIN: return KWSAEWOULDBLOCK;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK: return KWSAEWOULDBLOCK;
#endif
    case EINPROGRESS: return KWSAEINPROGRESS;
    case EALREADY: return KWSAEALREADY;
    case ENOTSOCK: return KWSAENOTSOCK;
    case EDESTADDRREQ: return KWSAEDESTADDRREQ;
    case EMSGSIZE: return KWSAEMSGSIZE;
    case EPROTOTYPE: return KWSAEPROTOTYPE;
    case ENOPROTOOPT: return KWSAENOPROTOOPT;
    case EPROTONOSUPPORT: return KWSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return KWSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return KWSAEOPNOTSUPP;
    case EPFNOSUPPORT: return KWSAEPFNOSUPPORT;
    case EAFNOSUPPORT: return KWSAEAFNOSUPPORT;
    case EADDRINUSE: return KWSAEADDRINUSE;
    case EADDRNOTAVAIL: return KWSAEADDRNOTAVAIL;
    case ENETDOWN: return KWSAENETDOWN;
    case ENETUNREACH: return KWSAENETUNREACH;
    case ENETRESET: return KWSAENETRESET;
    case ECONNABORTED: return KWSAECONNABORTED;
    case ECONNRESET: return KWSAECONNRESET;
    case ENOBUFS:
    case ENOMEM: return KWSAENOBUFS;
    case EISCONN: return KWSAEISCONN;
    case ENOTCONN: return KWSAENOTCONN;
    case ESHUTDOWN:
    case EPIPE: return KWSAESHUTDOWN;
    case ETIMEDOUT: return KWSAETIMEDOUT;
    case ECONNREFUSED: return KWSAECONNREFUSED;
    case ENAMETOOLONG: return KWSAENAMETOOLONG;
    case EHOSTDOWN: return KWSAEHOSTDOWN;
    case EHOSTUNREACH: return KWSAEHOSTUNREACH;
    default: return KWSASYSCALLFAILURE;
    }
}

uint32_t AddrInfoErrorToSocketError(int eai) noexcept {
    switch (eai) {
    case 0: return 0;
    case EAI_NONAME: return KWSAHOST_NOT_FOUND;
    case EAI_AGAIN: return KWSATRY_AGAIN;
    case EAI_FAIL: return KWSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA: return KWSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return KWSANO_DATA;
#endif
    case EAI_FAMILY: return KWSAEAFNOSUPPORT;
    case EAI_SOCKTYPE: return KWSAESOCKTNOSUPPORT;
    case EAI_SERVICE: return KWSATYPE_NOT_FOUND;
    case EAI_MEMORY: return KWSA_NOT_ENOUGH_MEMORY;
    case EAI_BADFLAGS: return KWSAEINVAL;
    case EAI_OVERFLOW: return KWSAEFAULT;
    case EAI_SYSTEM: return ErrnoToSocketError(errno);
    default: return KWSANO_RECOVERY;
    }
}

uint32_t LastSocketError() noexcept { return ErrnoToSocketError(errno); }
