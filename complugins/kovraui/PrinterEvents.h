#pragma once
// The printer events the core driver forwards to the plug-in object, and the
// work they start for one print queue: Phase 1 of the initialisation (the
// install state, the printer data written at installation, the product's
// files unpacked), the workflow-library part of Phase 2, and the clean-up of
// the per-printer keys when a queue or a connection goes away.
//
// Install states (PrintDriver): 2 while Phase 1 runs, 4 when it is done.
// A Phase-1 failure puts back the state Phase 1 found, so that nothing else
// waits for an installation that no longer runs; the next event (or an
// administrator's property sheets) tries again.

#include <cstdint>
#include <exception>

#include "platform/com/Com.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class DevmodeMergeCache;
class MSDeviceCapabilities;
class Printer;
class WorkflowObjectWithReusableDataModel;

namespace printerevents {

inline constexpr int32_t kAddConnection = 1, kDeleteConnection = 2, kInitialize = 3, kDelete = 4,
                         kCacheRefresh = 5, kCacheDelete = 6, kAddConnectionNoUi = 9, kDeleteConnectionNoUi = 10,
                         kUpgradePrinter = 10500, kForceInstall = 10501, kTerminalServerUserInstall = 10504;

// "PRINTER_EVENT_INITIALIZE", ..., "UNKNOWN".
const char16_t* GetPrinterEventName(int32_t event) noexcept;

// The handler: what an event does for the named queue. Failures of the
// handle preparation and of Phase 1 are reported and thrown on; the others
// are reported and handling goes on.
void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(const CKString& printerName, int32_t event);
void PrinterEvent_Phase1Initialization(const CKString& printerName, Printer& printer, int32_t event);
void PrinterEvent_Phase2Initialization(const CKString& printerName, Printer& printer, int32_t event);
// "kModelId" and "kModelVersion" from the driver's data file: the first of
// "kModelName0" to "kModelName99" of "ModelNames" equal to the driver name
// picks the entries of the same number in "ModelIds". No match throws
// ExceptionMapInfModelNameToIniModelIdStringFailure.
void Generate_kModelIdRegEntry(PrinterHandle printer);
// Pending compatibility-pack updates ("DCP_Updates_Present"): the caches
// of this queue and of every other queue of its driver are invalidated, the
// product mappings refreshed and Phase 2 run again; the flag is consumed.
void ProcessPendingDcpUpdates(PrinterHandle printer);
// Before the plug-in answers a capability from the data model: the cached
// answer of the index (E_NOTIMPL without caches, E_FAIL without the
// index's group). A failed answer, or one while the queue's data-model
// cache is not valid, has the data model collect the capabilities first
// (after waiting out an installation that is running) and is asked again.
HRESULT SetupForDeviceCapabilitiesCollection(PrinterHandle printer, MSDeviceCapabilities& capabilities,
                                             uint32_t capability, int32_t driverInterfaceState);
void SetInstallationPollForTests(uint32_t milliseconds) noexcept;
// The user's caches of a local queue before its first merge: the port
// caches copied from the spooler's, and for a shared queue known by its
// share name, the printer's keys under that name too. Given the merge
// cache, the user's default devmode (its stored-settings and
// common-configuration hashes cleared, its paper reconciled) becomes the
// cache's entry under its devmode settings hash, holding the persistent
// attributes refreshed from the workflow's data sources and the user's
// stored preferences (the entry's second hash is the refreshed devmode's).
void PrepopulateCaches(PrinterHandle printer, WorkflowObjectWithReusableDataModel* workflow = nullptr,
                       DevmodeMergeCache* mergeCache = nullptr);
// Reports a caught failure of the printer-event code (force: shown also
// outside interactive processes).
void Report(const std::exception* e, const char16_t* function, const CKString& text, bool force = false) noexcept;
// The name without a leading "\\<this computer>\" prefix.
CKString StripOwnServerPrefix(const CKString& printerName, const CKString& computerName);

}  // namespace printerevents
