#pragma once
// The prompts the start-document steps show the user: each runs on a thread
// of its own while the calling thread waits for it, and answers true when
// the user confirmed, false when the prompt was cancelled or could not be
// shown. The dialogs belong to the UI plug-in; until it has them, the
// process's PrintTimePromptProvider answers (a program installs one with
// InstallPrintTimePromptProvider: the host answers from a script). Without
// one nothing can be shown and every prompt counts as cancelled.

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

using PrinterHandle = void*;

// What the secure-print prompt is given and hands back.
struct SecurePrintPromptRecord {
    CKString loginName;
    CKString passcode;           // in: pre-filled (may be empty); out: entered
    bool alphanumeric = false;   // the allowed characters are not digits only
    CKString allowedCharacters;
    CKString unused;
    int32_t minimumLength = 0;
    int32_t maximumLength = 0;
    bool stored = false;         // a stored pass code is being confirmed
};

class PrintTimePromptProvider {
public:
    virtual ~PrintTimePromptProvider();
    // Whether this process may show prompts at all.
    virtual bool MayPrompt() { return true; }
    virtual bool SecurePrint(const CKString& printerName, SecurePrintPromptRecord& record) = 0;
};

void InstallPrintTimePromptProvider(PrintTimePromptProvider* provider) noexcept;
PrintTimePromptProvider* GetPrintTimePromptProvider() noexcept;
// Whether the process may prompt: not in the spooler, and not when the
// installed provider says no.
bool MayShowPrintTimePrompts();

// A cancelled or unshown prompt empties the record's pass code.
bool RunSecurePrintPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                                SecurePrintPromptRecord& record);
