#include "netio/common/ErrorMap.h"

#include <algorithm>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win/WinError.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

// The text table. Socket codes carry the platform's socket texts; the
// library's own codes say what the library saw.
struct CodeText {
    uint32_t code;
    const char16_t* text;
};

constexpr CodeText kTexts[] = {
    {10004, u"A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10009, u"The file handle supplied is not valid."},
    {10013, u"An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10014, u"The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
    {10022, u"An invalid argument was supplied."},
    {10024, u"Too many open sockets."},
    {10035, u"A non-blocking socket operation could not be completed immediately."},
    {10036, u"A blocking operation is currently executing."},
    {10037, u"An operation was attempted on a non-blocking socket that already had an operation in progress."},
    {10038, u"An operation was attempted on something that is not a socket."},
    {10039, u"A required address was omitted from an operation on a socket."},
    {10040, u"A message sent on a datagram socket was larger than the internal message buffer or some other network "
            u"limit, or the buffer used to receive a datagram into was smaller than the datagram itself."},
    {10041, u"A protocol was specified in the socket function call that does not support the semantics of the socket "
            u"type requested."},
    {10042, u"An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt call."},
    {10043, u"The requested protocol has not been configured into the system, or no implementation for it exists."},
    {10044, u"The support for the specified socket type does not exist in this address family."},
    {10045, u"The attempted operation is not supported for the type of object referenced."},
    {10046, u"The protocol family has not been configured into the system or no implementation for it exists."},
    {10047, u"An address incompatible with the requested protocol was used."},
    {10048, u"Only one usage of each socket address (protocol/network address/port) is normally permitted."},
    {10049, u"The requested address is not valid in its context."},
    {10050, u"A socket operation encountered a dead network."},
    {10051, u"A socket operation was attempted to an unreachable network."},
    {10052, u"The connection has been broken due to keep-alive activity detecting a failure while the operation was "
            u"in progress."},
    {10053, u"An established connection was aborted by the software in your host machine."},
    {10054, u"An existing connection was forcibly closed by the remote host."},
    {10055, u"An operation on a socket could not be performed because the system lacked sufficient buffer space or "
            u"because a queue was full."},
    {10056, u"A connect request was made on an already connected socket."},
    {10057, u"A request to send or receive data was disallowed because the socket is not connected and (when sending "
            u"on a datagram socket using a sendto call) no address was supplied."},
    {10058, u"A request to send or receive data was disallowed because the socket had already been shut down in that "
            u"direction with a previous shutdown call."},
    {10060, u"A connection attempt failed because the connected party did not properly respond after a period of "
            u"time, or established connection failed because connected host has failed to respond."},
    {10061, u"No connection could be made because the target machine actively refused it."},
    {10063, u"A name component or a name was too long."},
    {10064, u"A socket operation failed because the destination host was down."},
    {10065, u"A socket operation was attempted to an unreachable host."},
    {10093, u"Either the application has not called WSAStartup, or WSAStartup failed."},
    {10107, u"A system call that should never fail has failed."},
    {10109, u"The specified class was not found."},
    {11001, u"No such host is known."},
    {11002, u"This is usually a temporary error during hostname resolution and means that the local server did not "
            u"receive a response from an authoritative server."},
    {11003, u"A non-recoverable error occurred during a database lookup."},
    {11004, u"The requested name is valid, but no data of the requested type was found."},
    {14000, u"The device's SNMP answer could not be used."},
    {14002, u"The SNMP request could not be built."},
    {14003, u"The address is not a dotted IPv4 address."},
    {14004, u"The socket is not open."},
    {14005, u"The device did not answer the SNMP request in time."},
};

uint32_t CurrentThreadId() noexcept { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void CopyText(SKError& error, const CKString& text) {
    const int n = std::min(text.GetLength(), SKError::kTextSize - 1);
    for (int i = 0; i < n; ++i) error.text[i] = text.c_str()[i];
    error.text[n] = 0;
}

}  // namespace

std::unique_ptr<CErrorMap> CErrorMap::m_apErrorMap;

CriticalResource& CErrorMap::m_KovraCriticalSection() {
    static CriticalResource lock(u"ErrorCodes");
    return lock;
}

CErrorMap::CErrorMap() { Initialize(); }

CErrorMap::~CErrorMap() {
    m_items.RemoveAll();
    m_threadCodes.clear();
}

int CErrorMap::Initialize() { return 1; }

CErrorMap* CErrorMap::GetInstance() {
    OwnedCriticalResource owner(m_KovraCriticalSection(), __FILE__, __LINE__, false);
    if (!m_apErrorMap) m_apErrorMap.reset(new CErrorMap());
    return m_apErrorMap.get();
}

void CErrorMap::SetErrorCode(uint32_t code) {
    OwnedCriticalResource owner(m_KovraCriticalSection(), __FILE__, __LINE__, false);
    m_threadCodes[CurrentThreadId()] = code;
}

bool CErrorMap::GetErrorCode(uint32_t& code) {
    auto it = m_threadCodes.find(CurrentThreadId());
    if (it == m_threadCodes.end() || it->second == 0) return false;
    code = it->second;
    it->second = 0;
    return true;
}

void CErrorMap::GetErrorObj(SKError& error) {
    OwnedCriticalResource owner(m_KovraCriticalSection(), __FILE__, __LINE__, false);
    error.code = 0;
    error.text[0] = 0;
    uint32_t code = 0;
    if (GetErrorCode(code)) {
        if (const SKError* item = m_items.GetItem(code)) {
            error = *item;
            return;
        }
    }
    error.code = code;
    CopyText(error, GetErrorText(code));
}

CKString CErrorMap::GetErrorText(uint32_t code) {
    for (const CodeText& entry : kTexts)
        if (entry.code == code) return CKString(entry.text);
    try {
        CKString text = KovraUtilities::FormatLastErrorDisplayString(code, true);
        CKString unknown;
        unknown.Format(u"Unknown error 0x%08X.", code);
        if (text == unknown) return CKString();
        return text;
    } catch (...) {
        return CKString();
    }
}

uint32_t CErrorBase::SetCode() {
    const uint32_t code = plat::GetLastError();
    CErrorMap::GetInstance()->SetErrorCode(code);
    return code;
}
