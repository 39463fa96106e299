/*
 * Keeps one process-wide function that produces the card list; listing copies it under the lock
 * but calls the copy after the lock is released, so a source may itself install another one
 * without deadlock.
 */
#include "platform/smartcard/SmartCardToken.h"

#include <mutex>
#include <utility>

namespace plat {

namespace {

std::mutex g_lock;
SmartCardTokenSource& Source() {
    static SmartCardTokenSource source;
    return source;
}

}  // namespace

SmartCardToken::~SmartCardToken() = default;

void SetSmartCardTokenSource(SmartCardTokenSource source) {
    std::lock_guard<std::mutex> hold(g_lock);
    Source() = std::move(source);
}

std::vector<std::unique_ptr<SmartCardToken>> ListSmartCardTokens() {
    SmartCardTokenSource source;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        source = Source();
    }
    if (!source)
        return {};
    return source();
}

}  // namespace plat
