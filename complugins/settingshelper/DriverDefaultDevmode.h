#pragma once
// The devmode the print system makes for a queue that has none stored: the
// defaults of the queue's core driver and its plug-in, through the core
// driver's user-interface module (loaded from the driver folder only).

#include <cstdint>
#include <vector>

#include "toolbox/env/Printer.h"

// False (devmode empty) when the core driver or the plug-in cannot be
// loaded or makes no devmode.
bool MakeDriverDefaultDevmode(PrinterHandle printer, std::vector<uint8_t>& devmode);
