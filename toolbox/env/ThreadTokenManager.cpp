/*
 * Captures the impersonation token of the calling thread and applies it again, on another thread
 * or at the end of a scope. Both classes use the same two helpers, in which an absent token means
 * that the thread was not impersonating, so applying it reverts the thread.
 */
#include "toolbox/env/ThreadTokenManager.h"

#include <vector>

#include "platform/win/Identity.h"
#include "platform/win/WinError.h"

namespace {

void Apply(const std::optional<plat::Token>& token) {
    if (token)
        plat::ImpersonateUid(token->uid, token->lowIntegrity);
    else
        plat::RevertThreadIdentity();
}

std::optional<plat::Token> CurrentThreadToken() {
    plat::Token token;
    if (plat::GetThreadToken(token) != plat::ERROR_SUCCESS) return std::nullopt;
    return token;
}

}  // namespace

ThreadTokenManager::ThreadTokenManager() : m_token(CurrentThreadToken()) {}

ThreadTokenManager::~ThreadTokenManager() = default;

bool ThreadTokenManager::SetThreadToken() const {
    Apply(m_token);
    return true;
}

ImpersonateMainSessionUserWrapper::ImpersonateMainSessionUserWrapper(bool impersonate) {
    if (!impersonate) return;
    std::vector<plat::LogonSession> sessions;
    if (plat::EnumerateLogonSessions(sessions) != plat::ERROR_SUCCESS) return;
    for (const plat::LogonSession& s : sessions) {
        uint32_t uid = 0;
        if (s.logonType != plat::kLogonInteractive || !plat::ParseUserSidString(s.sid, uid)) continue;
        // Saved before the switch, since afterwards the old identity could no longer be read. If
        // no session matches, m_impersonating stays false and the destructor leaves the thread
        // alone.
        m_previous = CurrentThreadToken();
        plat::ImpersonateUid(uid, false);
        m_impersonating = true;
        return;
    }
}

ImpersonateMainSessionUserWrapper::~ImpersonateMainSessionUserWrapper() {
    if (m_impersonating) Apply(m_previous);
}
