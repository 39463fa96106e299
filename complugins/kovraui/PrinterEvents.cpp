// Printer events and printer initialisation.

#include "complugins/kovraui/PrinterEvents.h"

#include <exception>

#include "complugins/WorkflowObject.h"
#include "complugins/kovraui/KovraUI.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "platform/os/Files.h"
#include "platform/os/OsVersion.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/UTF8Ini.h"

namespace printerevents {

constexpr const char16_t* kSource = u"complugins\\kovraui\\printerevents";

void Report(const std::exception* e, const char16_t* function, const CKString& text, bool force) noexcept {
    KovraException::DisplayExceptionMessage(force, false, e, CKString(kSource), 0, CKString(function),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), text);
}

namespace {

constexpr int kModelNames = 100;
constexpr uint64_t kXpsPdl = 0x400;

#define PRINTEREVENTS_CONTEXT(id, function) \
    ExecutionContextLifetime context(new BasicExecutionContext(id, __FILE__, function, __LINE__, false, CKString()))

CKString EventText(const char16_t* format, int32_t event, const CKString& printerName) {
    return KovraUtilities::formatString(format, uint32_t(event), CKString(GetPrinterEventName(event)), printerName);
}

// Reports the failure under the text and throws it on.
template <class F>
void ReportAndPassOn(const char16_t* function, const CKString& text, F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        Report(&e, function, text);
        throw;
    }
}

bool IsOneOf(int32_t event, std::initializer_list<int32_t> events) {
    for (int32_t e : events)
        if (e == event)
            return true;
    return false;
}

void SetDword(PrinterHandle printer, const char16_t* name, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    if (!Printer::SetPrinterDataEx(printer, CKString(plat::kPrinterDriverDataKey), CKString(name), plat::REG_DWORD,
                                   bytes, 4))
        throw ExceptionPrinterFailure(KovraUtilities::formatString(u"The printer data %s can't be written.", CKString(name)),
                                      CKString(kSource), __LINE__, CKString(u"SetDword"),
                                      KovraException::GetThreadContextStack());
}

// The values written at installation: install time, base-driver
// capabilities, the collation rule, the server's OS version and, for XPS
// drivers, client-side rendering.
void WriteInstallationPrinterData(PrinterHandle printer) {
    PrintDriver driver;
    const uint64_t now = plat::FileTimeNow();
    SetDword(printer, u"tkInstallTimeHi", uint32_t(now >> 32));
    SetDword(printer, u"tkInstallTimeLo", uint32_t(now));
    const uint64_t caps = driver.GetBaseDriverTypeFromDriverInfo2(printer);
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(caps >> (8 * i));
    Printer::SetPrinterDataEx(printer, CKString(plat::kPrinterDriverDataKey), CKString(u"kBaseDriverCaps"),
                              plat::REG_BINARY, bytes, 8);
    SetDword(printer, u"SinglePageKeepCollate", 1);
    const plat::OsVersionInfo os = plat::GetOsVersion();
    SetDword(printer, u"kServerOsVersion", (os.majorVersion & 0xFFFF) << 16 | (os.minorVersion & 0xFFFF));
    if (driver.GetDriverCapability(printer, PrintDriver::kPdlGroup) & kXpsPdl)
        SetDword(printer, u"ForceClientSideRendering", 1);
}

void UnpackProductCabAndWriteProductMappings(PrinterHandle printer, int32_t event) {
    ReportAndPassOn(u"UnpackProductCabAndWriteProductMappings",
                    CKString(u"Exception thrown while trying to unpack the Product, DTD, or JAR CAB file."), [&] {
                        ProductData product(printer, CKString(), ProductData::eModelTypeQueueProductId);
                        TextResourceLoader::Initialize(printer, false);
                        DCPUpdateHandler dcp(CKString(), product);
                        dcp.CreateLowPermissionsDCPFolder();
                        TextResourceLoader::UnpackLanguagesCabFile(printer);
                        product.UnpackProductCabFile(event);
                        Printer p(printer);
                        DCPUpdateHandler::UpdateVersionMapping(p, product);
                        product.UnpackDtdCabFile(event);
                        product.UnpackJarCabFile(event);
                    });
}

}  // namespace

const char16_t* GetPrinterEventName(int32_t event) noexcept {
    switch (event) {
    case 0: return u"PRINTER_EVENT_CONFIGURATION_CHANGE";
    case 1: return u"PRINTER_EVENT_ADD_CONNECTION";
    case 2: return u"PRINTER_EVENT_DELETE_CONNECTION";
    case 3: return u"PRINTER_EVENT_INITIALIZE";
    case 4: return u"PRINTER_EVENT_DELETE";
    case 5: return u"PRINTER_EVENT_CACHE_REFRESH";
    case 6: return u"PRINTER_EVENT_CACHE_DELETE";
    case 7: return u"PRINTER_EVENT_ATTRIBUTES_CHANGED";
    case 9: return u"PRINTER_EVENT_ADD_CONNECTION_NO_UI";
    case 10: return u"PRINTER_EVENT_DELETE_CONNECTION_NO_UI";
    case 10500: return u"K_UPGRADE_PRINTER_CALLBACK";
    case 10501: return u"K_FORCEINSTALL_PRINTER_CALLBACK";
    case 10502: return u"K_NOREGMAPPING_PRINTER_CALLBACK";
    case 10503: return u"K_REGMAPPING_PRINTER_CALLBACK";
    case 10504: return u"K_NOVELL_IPRINT_TERMSERV_USERPRINTER_INSTALL_CALLBACK";
    default: return u"UNKNOWN";
    }
}

CKString StripOwnServerPrefix(const CKString& printerName, const CKString& computerName) {
    const CKString prefix = CKString(u"\\\\") + computerName + u"\\";
    if (!computerName.IsEmpty() && printerName.GetLength() > prefix.GetLength() &&
        printerName.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
        return printerName.Mid(prefix.GetLength());
    return printerName;
}

void Generate_kModelIdRegEntry(PrinterHandle printer) {
    PrintDriver driver;
    const CKString driverName = driver.GetDriverName(printer);
    const CKString dataFile = driver.GetDriverFiles(printer, PrintDriver::IniDependent);
    for (int i = 0; i < kModelNames; ++i) {
        CKString name = UTF8Ini::GetPrivateProfileStringW(CKString(u"ModelNames"),
                                                          KovraUtilities::formatString(u"kModelName%u", uint32_t(i)),
                                                          CKString(u"/"), dataFile);
        if (name.GetLength() > 50)
            name = name.Left(50);
        if (name != driverName)
            continue;
        const CKString id = UTF8Ini::GetPrivateProfileStringW(
            CKString(u"ModelIds"), KovraUtilities::formatString(u"kModelId%u", uint32_t(i)), CKString(u"Unknown"),
            dataFile);
        const CKString version = UTF8Ini::GetPrivateProfileStringW(
            CKString(u"ModelIds"), KovraUtilities::formatString(u"kModelVersion%u", uint32_t(i)), CKString(u"0"),
            dataFile);
        Printer p(printer);
        if (!p.SetPrinterDataString(CKString(u"kModelId"), id) ||
            !p.SetPrinterDataString(CKString(u"kModelVersion"), version))
            break;
        return;
    }
    throw ExceptionMapInfModelNameToIniModelIdStringFailure(
        KovraUtilities::formatString(u"The driver name \"%s\" is not one of the data file's model names.", driverName),
        CKString(kSource), __LINE__, CKString(u"Generate_kModelIdRegEntry"), KovraException::GetThreadContextStack());
}

void PrinterEvent_Phase1Initialization(const CKString& printerName, Printer& printer, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_PHASE1, u"PrinterEvent_Phase1Initialization");
    const PrinterHandle handle = printer.GetPrinterHandle();
    PrintDriver driver;
    const bool setsState = !IsOneOf(event, {kAddConnection, kCacheRefresh, kAddConnectionNoUi,
                                            kTerminalServerUserInstall});
    const uint16_t found = driver.GetInstallationStateFromHandle(handle);
    if (setsState)
        PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase1Started);
    try {
        ReportAndPassOn(u"PrinterEvent_Phase1Initialization",
                        EventText(u"Exception thrown during Phase-1 of Initialization. Event=(%u) %s, Printer=%s",
                                  event, printerName),
                        [&] {
                            if (IsOneOf(event, {kInitialize, kUpgradePrinter, kTerminalServerUserInstall})) {
                                WorkflowObject::ReadIniSectionPairs(
                                    handle, CKString(WorkflowObject::kDefsValue),
                                    driver.GetDriverFiles(handle, PrintDriver::IniDependent));
                                Generate_kModelIdRegEntry(handle);
                                WorkflowObject::DetermineWorkflowLibraryChoice(handle);
                                WriteInstallationPrinterData(handle);
                            }
                            if (DriverLoadedContext().IsSpoolerContext() || User(u"PrinterDriver").IsThreadRunningAsAdmin())
                                UnpackProductCabAndWriteProductMappings(handle, event);
                            if (IsOneOf(event, {kInitialize, kUpgradePrinter})) {
                                WorkflowObject workflow;
                                if (workflow.LoadWorkflowForPrinter(handle))
                                    if (ProductData* product = workflow.GetProductDataObj())
                                        product->UpdateRegistryWithProductDataValues();
                            }
                        });
    } catch (...) {
        // Nothing installs any more: later sheets and capability calls must
        // not wait for it.
        if (setsState)
            PrintDriver::SetInstallationState(handle, found);
        throw;
    }
    if (!IsOneOf(event, {kAddConnection, kCacheRefresh, kAddConnectionNoUi}))
        PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase1Done);
}

void PrinterEvent_Phase2Initialization(const CKString& printerName, Printer& printer, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_PHASE2, u"PrinterEvent_Phase2Initialization");
    try {
        WorkflowObject workflow;
        workflow.LoadWorkflowForPrinter(printer.GetPrinterHandle());
        // The administrator's and the user's defaults and the data model
        // bound to the queue's default devmode (states 8, 16, 32) come with
        // the workflow wrapper's data sources.
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEvent_Phase2Initialization",
               EventText(u"Exception thrown during Phase-2 of Initialization. Event=(%u) %s, Printer=%s", event,
                         printerName));
    }
}

void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(const CKString& printerName, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_HANDLER, u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler");
    if (printerName.IsEmpty() || Printer::IsHiddenGuidPrinter(printerName))
        return;
    if (IsOneOf(event, {0, 7, 8, 10502, 10503}))
        return;
    const bool removal = IsOneOf(event, {kDeleteConnection, kDelete, kCacheDelete, kDeleteConnectionNoUi});
    Printer printer;
    ReportAndPassOn(
        u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
        EventText(u"Exception thrown while preparing printer handle, etc. Event=(%u) %s, Printer=%s", event,
                  printerName),
        [&] {
            if (IsOneOf(event, {kAddConnection, kAddConnectionNoUi, kTerminalServerUserInstall, kCacheRefresh})) {
                printer.CreateHandle(printerName);
            } else if (IsOneOf(event, {kInitialize, kUpgradePrinter, kForceInstall})) {
                if (!printer.CreateAllAccessHandle(printerName))
                    printer.CreateHandle(printerName);
            }
        });
    const PrinterHandle handle = printer.GetPrinterHandle();
    if (!removal) {
        if (!handle || !Printer::TestPrinterHandle(handle))
            return;
        if (event == kCacheRefresh && PrintDriver().HasProductCabBeenExtracted(handle))
            return;
        {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            if (IsOneOf(event, {kInitialize, kCacheRefresh, kUpgradePrinter, kForceInstall,
                                kTerminalServerUserInstall})) {
                User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
                User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();
            }
        }
        PrinterEvent_Phase1Initialization(printerName, printer, event);
        if (IsOneOf(event, {kAddConnection, kInitialize, kCacheRefresh, kAddConnectionNoUi, kUpgradePrinter,
                            kForceInstall}))
            PrinterEvent_Phase2Initialization(printerName, printer, event);
    } else {
        const CKString key = KovraUtilities::ConvertPrinterNameToRegistryKey(
            StripOwnServerPrefix(printerName, User::GetFullComputerName()));
        const CKString base = User::GetUserBasePathFromRegistry(true);
        RegistryKey user;
        if (RegistryKey::OpenRegistryKey(user, plat::HKEY_CURRENT_USER, base, plat::KEY_ALL_ACCESS))
            user.DeleteKeyAndSubkeys(key);
        ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(key);
        if (IsOneOf(event, {kDelete, kCacheDelete})) {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            RegistryKey machine;
            if (RegistryKey::OpenRegistryKey(machine, plat::HKEY_LOCAL_MACHINE, base, plat::KEY_ALL_ACCESS))
                machine.DeleteKeyAndSubkeys(key);
        }
    }
    ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event);
}

}  // namespace printerevents

// ---------------------------------------------------------------------------
// The plug-in object's slots.

HRESULT KovraUI::PrinterEvent(const char16_t* printerName, int32_t event, uint32_t, intptr_t) {
    try {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_PRINTER_EVENT, __FILE__,
                                                                   u"KovraUI::PrinterEvent", __LINE__, false,
                                                                   CKString()));
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        printerevents::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(
            printerName ? CKString(printerName) : CKString(), event);
        return S_OK;
    } catch (const std::exception& e) {
        printerevents::Report(&e, u"KovraUI::PrinterEvent", CKString(), event == printerevents::kInitialize);
    } catch (...) {
        printerevents::Report(nullptr, u"KovraUI::PrinterEvent", CKString(), event == printerevents::kInitialize);
    }
    return E_FAIL;
}

HRESULT KovraUI::UpgradePrinter(uint32_t level, uint8_t* info) {
    if ((level != 1 && level != 2) || !info)
        return E_FAIL;
    try {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_UPGRADE_PRINTER, __FILE__,
                                                                   u"KovraUI::UpgradePrinter", __LINE__, false,
                                                                   CKString()));
        // The first member of both levels' records: the printer's name.
        const auto* name = *reinterpret_cast<const char16_t* const*>(info);
        if (!name)
            return E_FAIL;
        Printer held(CKString(name), false);
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        printerevents::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(CKString(name),
                                                                           printerevents::kUpgradePrinter);
        return S_OK;
    } catch (const std::exception& e) {
        printerevents::Report(&e, u"KovraUI::UpgradePrinter", CKString());
    } catch (...) {
        printerevents::Report(nullptr, u"KovraUI::UpgradePrinter", CKString());
    }
    return E_FAIL;
}
