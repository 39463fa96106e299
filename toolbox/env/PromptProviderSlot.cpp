#include "toolbox/env/PromptProviderSlot.h"

#include <atomic>

namespace prompts {

namespace {
std::atomic<PrintTimePromptProvider*> g_provider{nullptr};
}  // namespace

PrintTimePromptProvider* GetProvider() noexcept { return g_provider.load(); }
void SetProvider(PrintTimePromptProvider* provider) noexcept { g_provider.store(provider); }

}  // namespace prompts
