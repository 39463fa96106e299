#pragma once
// The preparer of a printer's device-capability and information-nugget
// caches that the plug-in core registers with toolbox
// (Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady).
//
// Both caches are checked first: the capability groups through a fresh
// MSDeviceCapabilities (forms checked, media ready included) and the nuggets'
// validity stamp. When either is not ready, one device-capabilities-only
// data model is built for the printer; its builders save the groups and the
// workflow saves the nuggets. A printer is built at most once per process
// until a printer event (initialise, upgrade, forced install) forgets it,
// so a printer whose nuggets cannot become valid (no stored device settings)
// is not rebuilt on every query.

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

namespace CapabilityCachePreparer {

// True when both caches are ready after the check (and the build).
bool Prepare(PrinterHandle printer, void* reserved);
// The printer's next Prepare builds again when the caches are not ready.
void ForgetBuild(const CKString& printerName);
// Whether Prepare built the printer in this process (and no event made it
// forget the build since).
bool HasBuilt(const CKString& printerName);
// How many data models Prepare built in this process.
uint32_t GetBuildCount() noexcept;

}  // namespace CapabilityCachePreparer
