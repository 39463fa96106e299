#include "toolbox/env/RevertToPrinterSelfWrapper.h"

#include "platform/security/Security.h"
#include "platform/win/Identity.h"
#include "platform/win/WinError.h"
#include "toolbox/env/DriverLoadedContext.h"

RevertToPrinterSelfWrapper::~RevertToPrinterSelfWrapper() {
    if (m_bRemoved)
        plat::ImpersonateUid(m_uSavedUid, m_bSavedLowIntegrity);
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationToken() {
    if (m_bRemoved)
        return false;
    plat::Token token;
    if (plat::GetThreadToken(token) != plat::ERROR_SUCCESS)
        return false;
    m_uSavedUid = token.uid;
    m_bSavedLowIntegrity = token.lowIntegrity;
    plat::RevertThreadIdentity();
    m_bRemoved = true;
    return true;
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationTokenOnlyIfInSpooler() {
    if (!DriverLoadedContext().IsSpoolerContext())
        return false;
    return RemoveImpersonationToken();
}
