#pragma once
// The process's answerer of the print-time prompts (complugins/prompts):
// kept here, in the one toolbox library of the process, so that the
// plug-ins loaded at run time and the program that loaded them see the same
// one. The pointer is not owned; null: none installed.

class PrintTimePromptProvider;

namespace prompts {

PrintTimePromptProvider* GetProvider() noexcept;
void SetProvider(PrintTimePromptProvider* provider) noexcept;

}  // namespace prompts
