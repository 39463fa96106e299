#pragma once
// ThreadTokenManager: carries the identity a thread impersonates over to
// another thread. Made on the thread that impersonates, it keeps a copy of
// that thread's token (none when the thread acts as the process itself);
// SetThreadToken gives the calling thread the same identity.
//
// ImpersonateMainSessionUserWrapper: for its scope the thread acts for the
// user logged on at the console (the first interactive logon session), when
// the flag asks for it and there is one; the previous identity is restored
// at the end of the scope.

#include <cstdint>
#include <optional>

#include "platform/security/Security.h"

class ThreadTokenManager {
public:
    ThreadTokenManager();
    virtual ~ThreadTokenManager();
    ThreadTokenManager(const ThreadTokenManager&) = delete;
    ThreadTokenManager& operator=(const ThreadTokenManager&) = delete;

    bool HasToken() const noexcept { return m_token.has_value(); }
    // The kept token on the calling thread (without one the thread stops
    // impersonating); true.
    bool SetThreadToken() const;

private:
    std::optional<plat::Token> m_token;
};

class ImpersonateMainSessionUserWrapper {
public:
    explicit ImpersonateMainSessionUserWrapper(bool impersonate);
    virtual ~ImpersonateMainSessionUserWrapper();
    ImpersonateMainSessionUserWrapper(const ImpersonateMainSessionUserWrapper&) = delete;
    ImpersonateMainSessionUserWrapper& operator=(const ImpersonateMainSessionUserWrapper&) = delete;
    bool IsImpersonating() const noexcept { return m_impersonating; }

private:
    bool m_impersonating = false;
    std::optional<plat::Token> m_previous;
};
