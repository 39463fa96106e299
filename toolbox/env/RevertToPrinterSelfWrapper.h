#pragma once
// RevertToPrinterSelfWrapper: for its scope, the calling thread stops acting
// for the print client it impersonates and acts as the process itself.
//
// RemoveImpersonationToken drops the thread's impersonation and answers true
// when there was one to drop; a second call does nothing (false).
// RemoveImpersonationTokenOnlyIfInSpooler does the same only inside the
// spooler (DriverLoadedContext::IsSpoolerContext). The destructor restores
// the impersonation that was dropped. Only the calling thread is affected;
// a wrapper is used on the thread that made it.

#include <cstdint>

class RevertToPrinterSelfWrapper {
public:
    RevertToPrinterSelfWrapper() noexcept = default;
    virtual ~RevertToPrinterSelfWrapper();
    RevertToPrinterSelfWrapper(const RevertToPrinterSelfWrapper&) = delete;
    RevertToPrinterSelfWrapper& operator=(const RevertToPrinterSelfWrapper&) = delete;

    bool RemoveImpersonationToken();
    bool RemoveImpersonationTokenOnlyIfInSpooler();
    bool HasRemovedImpersonation() const noexcept { return m_bRemoved; }

private:
    bool m_bRemoved = false;
    uint32_t m_uSavedUid = 0;
    bool m_bSavedLowIntegrity = false;
};
