#pragma once
// The error convention of the communications library.
//
// The SNMP and socket operations of netio throw nothing: they answer a
// result and, on failure, record a numeric code for the calling thread in
// the one process-wide CErrorMap. A caller that sees a failure asks once for
// an SKError (GetErrorObj), which takes the code out of the map: a second
// call finds 0. Codes belong to the thread that recorded them.
//
// Codes are Winsock-style socket codes (10004..11004, mapped from errno by
// SocketErrors.h), the platform's last-error values recorded through
// CErrorBase::SetCode, and the library's own:
//   14000  an SNMP answer cannot be used (undecodable, another OID, NULL)
//   14002  an SNMP request could not be encoded
//   14003  an address text is not a dotted IPv4 address
//   14004  a send on a socket that is not open
//   14005  no SNMP answer arrived within the wait
// (14001 is not used.) The text of a code comes from one table, kept in
// ErrorMap.cpp: the socket codes carry the platform's own socket texts, the
// library's codes a text that says what happened, other codes the
// platform's message text (KovraUtilities::FormatLastErrorDisplayString);
// a code with no text gives an empty text.

#include <cstdint>
#include <map>
#include <memory>

#include "netio/common/KovraMap.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

inline constexpr uint32_t KERR_SNMP_BAD_RESPONSE = 14000;
inline constexpr uint32_t KERR_SNMP_BUILD_FAILED = 14002;
inline constexpr uint32_t KERR_NOT_DOTTED_IPV4 = 14003;
inline constexpr uint32_t KERR_SOCKET_NOT_OPEN = 14004;
inline constexpr uint32_t KERR_SNMP_NO_RESPONSE = 14005;

// One error: its code and a zero-terminated text of at most 259 characters.
// Plain data, copied whole.
struct SKError {
    static constexpr int kTextSize = 260;
    uint32_t code = 0;
    char16_t text[kTextSize] = {};
};

class CErrorMap {
public:
    // The single instance, made on the first call; the caller never frees it.
    static CErrorMap* GetInstance();

    // Records `code` as the calling thread's last code (0 clears it).
    void SetErrorCode(uint32_t code);
    // Fills `error` with the calling thread's code and its text and takes
    // the code out of the map. Without a code: code 0 and the text of 0.
    void GetErrorObj(SKError& error);

    // The text of a code from the library's table (empty when none).
    static CKString GetErrorText(uint32_t code);

    ~CErrorMap();
    CErrorMap(const CErrorMap&) = delete;
    CErrorMap& operator=(const CErrorMap&) = delete;

private:
    CErrorMap();
    int Initialize();
    bool GetErrorCode(uint32_t& code);

    CKovraMap<int, SKError> m_items;           // the library's own entries; empty
    std::map<uint32_t, uint32_t> m_threadCodes;  // thread id -> last code

    static std::unique_ptr<CErrorMap> m_apErrorMap;
    // The lock "ErrorCodes" (made on first use, so that no static order matters).
    static CriticalResource& m_KovraCriticalSection();
};

// Base of classes that record the platform's last error.
class CErrorBase {
public:
    virtual ~CErrorBase() = default;
    // Records the calling thread's platform last-error value in the map and
    // answers it.
    uint32_t SetCode();
};
