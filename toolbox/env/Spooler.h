#pragma once
// Spooler: questions about how the spooler handles a job of a queue.

#include "platform/spooler/Spooler.h"
#include "toolbox/core/CKString.h"

class Spooler {
public:
    // The job goes to a file: an output file was named for it, or the
    // queue prints to the "FILE:" port. False for a handle the spooler
    // doesn't know and no output name.
    static bool IsPrintToFile(plat::PrinterHandle handle, const CKString& outputName);
};
