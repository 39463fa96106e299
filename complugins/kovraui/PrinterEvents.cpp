// Printer events and printer initialisation.

#include "complugins/kovraui/PrinterEvents.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/CapabilityCachePreparer.h"
#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/KDevmode.h"
#include "complugins/WorkflowObject.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "platform/os/Files.h"
#include "platform/os/OsVersion.h"
#include "platform/threads/Thread.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/DefaultsConfigurationManager.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/UTF8Ini.h"

namespace printerevents {

constexpr const char16_t* kSource = u"complugins\\kovraui\\printerevents";

// Hands the failure to the common reporter with the thread's context stack. The exception pointer
// may be null, as it is when a plug-in slot catches something not derived from std::exception. As
// the function is noexcept, an exception leaving the reporter would end the process.
void Report(const std::exception* e, const char16_t* function, const CKString& text, bool force) noexcept {
    KovraException::DisplayExceptionMessage(force, false, e, CKString(kSource), 0, CKString(function),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), text);
}

namespace {

// Bounds the model search to the entries kModelName0 to kModelName99.
constexpr int kModelNames = 100;
constexpr uint64_t kXpsPdl = 0x400;

// Declares a local named context that lasts to the end of the enclosing scope, so a scope can hold
// only one. File and line are those of the place of use.
#define PRINTEREVENTS_CONTEXT(id, function) \
    ExecutionContextLifetime context(new BasicExecutionContext(id, __FILE__, function, __LINE__, false, CKString()))

// The format must take a %u and two %s, in that order: the event's number, its name and the
// printer. Event 3 on Laser gives "Event=(3) PRINTER_EVENT_INITIALIZE, Printer=Laser" at the end
// of the phase texts.
CKString EventText(const char16_t* format, int32_t event, const CKString& printerName) {
    return KovraUtilities::formatString(format, uint32_t(event), CKString(GetPrinterEventName(event)), printerName);
}

// Reports the failure under the text and throws it on.
template <class F>
void ReportAndPassOn(const char16_t* function, const CKString& text, F&& step) {
    // Only exceptions derived from std::exception are reported; others pass through silently. The
    // rethrow keeps the exception's type, and each outer level may report again: a failed cab
    // unpacking goes to Report here, once more around phase 1 and a third time in the plug-in
    // slot. The text is an argument, so it is built even when the step succeeds.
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

// Stores the value with its lowest byte first, whatever the host's byte order: 0x01020304 becomes
// 04 03 02 01. A failed write throws, so the values a caller would write afterwards are not
// written.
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
    // The 64-bit time does not fit one dword, so its halves go into two values; a reader has to
    // join them as Hi << 32 | Lo.
    SetDword(printer, u"tkInstallTimeHi", uint32_t(now >> 32));
    SetDword(printer, u"tkInstallTimeLo", uint32_t(now));
    const uint64_t caps = driver.GetBaseDriverTypeFromDriverInfo2(printer);
    uint8_t bytes[8];
    // Byte i takes bits 8i to 8i+7, so the eight bytes are stored lowest first, like the dwords.
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(caps >> (8 * i));
    Printer::SetPrinterDataEx(printer, CKString(plat::kPrinterDriverDataKey), CKString(u"kBaseDriverCaps"),
                              plat::REG_BINARY, bytes, 8);
    SetDword(printer, u"SinglePageKeepCollate", 1);
    const plat::OsVersionInfo os = plat::GetOsVersion();
    // Major version in the upper 16 bits, minor in the lower: 6.1 is stored as 0x00060001 and 10.0
    // as 0x000A0000. The masks keep either number from spilling into the other's half.
    SetDword(printer, u"kServerOsVersion", (os.majorVersion & 0xFFFF) << 16 | (os.minorVersion & 0xFFFF));
    if (driver.GetDriverCapability(printer, PrintDriver::kPdlGroup) & kXpsPdl)
        SetDword(printer, u"ForceClientSideRendering", 1);
}

void UnpackProductCabAndWriteProductMappings(PrinterHandle printer, int32_t event) {
    // The steps run strictly in this order, and a throw in one skips all later ones. The version
    // mapping is updated only after the product cab is unpacked. The failure is reported here and
    // passed on, which makes phase 1 fail as well.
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

// Returns string literals, never null, so the result needs no freeing and can go straight into a
// message. A number without a case, 8 among them, gives "UNKNOWN".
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

// Turns the network form of a local queue into its plain name: on computer PC1, "\\PC1\Laser"
// loses the six characters "\\PC1\" and becomes "Laser". Case is ignored. The name must be longer
// than the prefix, so stripping never yields an empty name, and an empty computer name strips
// nothing.
CKString StripOwnServerPrefix(const CKString& printerName, const CKString& computerName) {
    const CKString prefix = CKString(u"\\\\") + computerName + u"\\";
    if (!computerName.IsEmpty() && printerName.GetLength() > prefix.GetLength() &&
        printerName.Left(prefix.GetLength()).CompareNoCase(prefix) == 0)
        return printerName.Mid(prefix.GetLength());
    return printerName;
}

// Finds the index at which the data file lists the driver's name, then stores the id and version
// listed under the same index: a match at kModelName7 takes kModelId7 and kModelVersion7. The
// first match decides. Finding none throws, which fails phase 1.
void Generate_kModelIdRegEntry(PrinterHandle printer) {
    PrintDriver driver;
    const CKString driverName = driver.GetDriverName(printer);
    const CKString dataFile = driver.GetDriverFiles(printer, PrintDriver::IniDependent);
    for (int i = 0; i < kModelNames; ++i) {
        // A missing entry reads as "/" and simply does not match, so a gap in the numbering does
        // not end the search.
        CKString name = UTF8Ini::GetPrivateProfileStringW(CKString(u"ModelNames"),
                                                          KovraUtilities::formatString(u"kModelName%u", uint32_t(i)),
                                                          CKString(u"/"), dataFile);
        // Only the first 50 characters of a listed name count. The driver's name is compared
        // uncut, so a longer listed name matches when its first 50 characters are exactly the
        // driver's name.
        if (name.GetLength() > 50)
            name = name.Left(50);
        if (name != driverName)
            continue;
        // A matching model without an id or version entry still succeeds and is stored as
        // "Unknown" with version "0".
        const CKString id = UTF8Ini::GetPrivateProfileStringW(
            CKString(u"ModelIds"), KovraUtilities::formatString(u"kModelId%u", uint32_t(i)), CKString(u"Unknown"),
            dataFile);
        const CKString version = UTF8Ini::GetPrivateProfileStringW(
            CKString(u"ModelIds"), KovraUtilities::formatString(u"kModelVersion%u", uint32_t(i)), CKString(u"0"),
            dataFile);
        // The version is written only after the id was. If either write fails, the loop is left
        // for the throw below, the same end as finding no match.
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

// Marks the queue as being installed, does the work the event calls for and marks the phase done.
// The started mark is what SetupForDeviceCapabilitiesCollection waits on, so it must not outlive
// this function: success replaces it and failure puts the earlier state back.
void PrinterEvent_Phase1Initialization(const CKString& printerName, Printer& printer, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_PHASE1, u"PrinterEvent_Phase1Initialization");
    const PrinterHandle handle = printer.GetPrinterHandle();
    PrintDriver driver;
    // Connections, cache refreshes and terminal-server user installs do not mark the queue as
    // installing, so capability queries do not wait for them.
    const bool setsState = !IsOneOf(event, {kAddConnection, kCacheRefresh, kAddConnectionNoUi,
                                            kTerminalServerUserInstall});
    // Read before the started mark overwrites it, so that the handler below can restore it.
    const uint16_t found = driver.GetInstallationStateFromHandle(handle);
    if (setsState)
        PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase1Started);
    try {
        ReportAndPassOn(u"PrinterEvent_Phase1Initialization",
                        EventText(u"Exception thrown during Phase-1 of Initialization. Event=(%u) %s, Printer=%s",
                                  event, printerName),
                        [&] {
                            // The identity and installation values are written for these three
                            // events only; a forced install or an added connection goes straight
                            // to the unpacking check.
                            if (IsOneOf(event, {kInitialize, kUpgradePrinter, kTerminalServerUserInstall})) {
                                WorkflowObject::ReadIniSectionPairs(
                                    handle, CKString(WorkflowObject::kDefsValue),
                                    driver.GetDriverFiles(handle, PrintDriver::IniDependent));
                                Generate_kModelIdRegEntry(handle);
                                WorkflowObject::DetermineWorkflowLibraryChoice(handle);
                                WriteInstallationPrinterData(handle);
                            }
                            // Unpacking depends on who runs the code, not on the event: an added
                            // connection unpacks too when the thread is in the spooler or runs as
                            // administrator. Other callers skip it without an error.
                            if (DriverLoadedContext().IsSpoolerContext() || User(u"PrinterDriver").IsThreadRunningAsAdmin())
                                UnpackProductCabAndWriteProductMappings(handle, event);
                            // Comes after the unpacking, so the workflow is loaded with the
                            // unpacked files in place. A workflow that does not load, or has no
                            // product data, leaves the registry as it is and is no failure.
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
        // The exception goes on to the event handler, which does not catch it, so phase 2 does not
        // run after a failed phase 1.
        throw;
    }
    // Reached only when no step threw. A terminal-server user install gets the done mark here
    // although it set no started mark above.
    if (!IsOneOf(event, {kAddConnection, kCacheRefresh, kAddConnectionNoUi}))
        PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase1Done);
}

namespace {

constexpr int32_t kDeviceCapabilitiesOnly = 1;
// Inclusive limit: a devmode of 220 bytes passes and one of 219 is treated as unusable.
constexpr size_t kSmallestUsableDevmode = 220;
// Exclusive limit, unlike the one above: defaults of exactly 100 bytes are ignored and 101 are
// read.
constexpr size_t kSmallestDefaults = 100;

// The model identity the defaults configuration is keyed by: the model id
// with the suffix of the driver's page description language.
CKString DefaultsIdentity(PrinterHandle printer) {
    CKString identity = Printer(printer).GetPrinterModelIdFromIniFile();
    const uint64_t pdl = PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
    // The bits are tested in this order and the first one set decides: 0x240 gives " PS", not "
    // PCL6". With none of the three set, the identity is the bare model id.
    if (pdl & 0x200)
        identity += u" PS";
    else if (pdl & 0x40)
        identity += u" PCL6";
    else if (pdl & kXpsPdl)
        identity += u" XPS";
    return identity;
}

// The full-feature-set defaults for the queue: the defaults configuration's
// entry, else the driver's own defaults file when it has one.
bool FindFullFeatureSetDefaults(PrinterHandle printer, const CKString& printerName, ByteBuffer& out) {
    PrintDriver driver;
    CKString driverName = driver.GetDriverName(printer);
    // Both lookups below use the name in this form, so a driver called "A/B" has to be listed as
    // "A_B".
    driverName.Replace(u"/", u"_");
    const CKString identity = DefaultsIdentity(printer);
    if (DefaultsConfigurationManager::GetFullFeatureSetDefaults(identity, driverName, printerName, out))
        return true;
    // The driver's own file is tried only when the configuration gave nothing. Having no file, an
    // unreadable one, no fitting entry or an entry that does not decode all answer false, so
    // callers see one case: no defaults.
    const CKString file = driver.GetDriverFiles(printer, PrintDriver::CfgDependent);
    std::vector<FullFeatureSetDefaultsEntry> entries;
    if (file.IsEmpty() || !OperatingSystem().FileExists(file) ||
        !DefaultsConfigurationManager::ReadDefaultsFile(file, entries))
        return false;
    const FullFeatureSetDefaultsEntry* chosen =
        DefaultsConfigurationManager::ChooseEntry(entries, identity, driverName, printerName);
    return chosen && DefaultsConfigurationManager::DecodeEntry(*chosen, out);
}

// Throws on failure, as SetDword does. WriteAdministratorDefaults does not catch it, so a failed
// write ends phase 2 in its outer handler and the binding of the default devmode is skipped.
void WriteBinary(PrinterHandle printer, const char16_t* name, const ByteBuffer& bytes) {
    if (!Printer::SetPrinterDataEx(printer, CKString(plat::kPrinterDriverDataKey), CKString(name), plat::REG_BINARY,
                                   bytes.data(), uint32_t(bytes.size())))
        throw ExceptionPrinterFailure(KovraUtilities::formatString(u"The printer data %s can't be written.", CKString(name)),
                                      CKString(kSource), __LINE__, CKString(u"WriteBinary"),
                                      KovraException::GetThreadContextStack());
}

// "AdminDocDefaults" and "AdminDevDefaults": the document and the device
// settings of the defaults, each in a container of its own. Damaged defaults
// are reported and skipped: the rest of the installation still runs.
void WriteAdministratorDefaults(PrinterHandle printer, const CKString& printerName) {
    ByteBuffer defaults;
    // Having no defaults is normal and is not reported; the existing values stay as they are.
    if (!FindFullFeatureSetDefaults(printer, printerName, defaults) || defaults.size() <= kSmallestDefaults)
        return;
    // Declared outside the try block, so that only the reading is guarded and the object is still
    // there for the loop below.
    std::unique_ptr<PersistentAttributes> read;
    try {
        read = std::make_unique<PersistentAttributes>(defaults, false, nullptr);
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEvent_Phase2Initialization",
               CKString(u"The full-feature-set defaults can't be read; no administrator defaults are written."));
        return;
    }
    const std::pair<const AttributeBytesNameSpacesId*, const char16_t*> parts[] = {
        {&PersistentAttributes::GetDataModelDocPropNameSpaceId(), u"AdminDocDefaults"},
        {&PersistentAttributes::GetDataModelDevicePropNameSpaceId(), u"AdminDevDefaults"}};
    for (const auto& [id, name] : parts) {
        AttributeBytesRawList list;
        // A part the defaults do not contain is passed over; its printer value is neither written
        // nor cleared.
        if (!read->GetAttributeBytesListForNameSpace(*id, list) || list.IsEmpty())
            continue;
        // A fresh container for each part keeps the document settings out of "AdminDevDefaults"
        // and the device settings out of "AdminDocDefaults".
        PersistentAttributes container;
        container.SetAttributeBytesListForNameSpace(*id, list);
        ByteBuffer state;
        container.GetPersistentAttributesState(state);
        WriteBinary(printer, name, state);
    }
}

// The queue's default devmode when it is one the data model can bind to:
// full size with the driver's private block. Empty otherwise (the model
// then starts from the driver's defaults).
ByteBuffer UsableDefaultDevmode(Printer& printer) {
    ByteBuffer devmode;
    try {
        devmode = printer.GetRawSystemDefaultDevmode();
    } catch (const ExceptionPrinterFailure&) {
        // Only a printer failure counts as having no devmode; any other exception goes on to the
        // caller.
        return ByteBuffer();
    }
    // The size is tested first, so the private block is not looked for in a buffer that is too
    // short.
    if (devmode.size() < kSmallestUsableDevmode || !KDevmode::GetOemDevmodeFromDevmode(devmode.getLpbyte(), devmode.size()))
        return ByteBuffer();
    return devmode;
}

// The data model bound to the queue's default devmode (state 8), the
// device-capability caches built from it (16), the user's folder, the fax
// feature's share of the event and the directory entry (32).
void BindDefaultDevmodeAndRefreshCapabilities(const CKString& printerName, Printer& printer, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_BIND_DEFAULT_DEVMODE, u"PrinterEvent_Phase2Initialization");
    const PrinterHandle handle = printer.GetPrinterHandle();
    ByteBuffer devmode = UsableDefaultDevmode(printer);
    // Points into the local buffer, which therefore must neither change size nor go away before
    // the data model is built. Without a usable devmode it is null and the size passed along is 0.
    uint8_t* bytes = devmode.empty() ? nullptr : devmode.getLpbyte();
    WorkflowObjectWithReusableDataModel object(handle);
    object.InitializeForPrinter(kDeviceCapabilitiesOnly, handle, bytes, devmode.size(), false);
    DataSourceProviderWithDataSources& provider = object.GetProvider();
    MSDeviceCapabilities* capabilities = provider.GetMSDeviceCapabilities();
    // A new installation: what was cached for the queue before is built anew.
    if (ProductData* product = object.IsLoaded() ? object.GetProductDataObj() : nullptr)
        capabilities->InitializeWithProductData(handle, true, 0, object.GetWorkFlowType(), false, *product);
    else
        capabilities->Initialize(handle, true, 0, kDeviceCapabilitiesOnly, false);
    capabilities->SetPrinterEvent(event);
    // Lifts the once-per-process mark that SetupForDeviceCapabilitiesCollection tests with
    // HasBuilt, so a capability query after this event may build the caches again.
    CapabilityCachePreparer::ForgetBuild(printerName);
    // A failure throws before any phase 2 state is set, so the queue keeps the state phase 1 left.
    // Phase 2 reports the exception without changing that state.
    if (!object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(handle, kDeviceCapabilitiesOnly, bytes,
                                                                    devmode.size(),
                                                                    provider.GetApplicationFeatureServices(), false))
        throw ExceptionWorkflowObjectNotInitialized(CKString(u"The data model of the queue can't be built."),
                                                    CKString(kSource), __LINE__,
                                                    CKString(u"BindDefaultDevmodeAndRefreshCapabilities"),
                                                    KovraException::GetThreadContextStack());
    // Each state is written only after its step has finished. If a later step throws, the state
    // stays at the last one completed, for example at 2A when computing the capabilities fails.
    PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase2ADone);
    capabilities->EnsureCapabilitiesComputed();
    PrintDriver::SetInstallationState(handle, PrintDriver::kInstallPhase2BDone);
    WatermarkVerticalFeature::CreateUserApplicationFolder(uint32_t(event));
    LanFaxVerticalFeature fax;
    fax.SetPrinterContext(handle, object.IsLoaded() ? object.GetProductDataObj() : nullptr, true, false);
    fax.ProcessPrinterEvent(uint32_t(event));
    // Only a queue whose capability flags load, and which is not a remote connection, is published
    // again. The block limits the dropped impersonation to that one call.
    if (capabilities->LoadCapsFlags() && !Printer::IsRemotePrinterConnection(handle)) {
        RevertToPrinterSelfWrapper self;
        self.RemoveImpersonationTokenOnlyIfInSpooler();
        printer.RepublishInformation();
    }
    // The last step, so this state also tells that the folder, fax and directory steps above did
    // not throw.
    PrintDriver::SetInstallationState(handle, PrintDriver::kInstallCompleted);
}

// The user's own defaults for the queue ("UserDefaults" in the user's key
// for the printer): the data model bound to the queue's default devmode,
// with the document part of the full-feature-set defaults imported into
// it, exported as document settings. Nothing when the queue's devmode has
// no private part to bind to.
void StoreUserDefaults(const CKString& printerName, Printer& printer) {
    const PrinterHandle handle = printer.GetPrinterHandle();
    ByteBuffer devmode = UsableDefaultDevmode(printer);
    if (devmode.empty())
        return;
    WorkflowObjectWithReusableDataModel object(handle);
    object.InitializeForPrinter(kDeviceCapabilitiesOnly, handle, devmode.getLpbyte(), devmode.size(), false);
    DataSourceProviderWithDataSources& provider = object.GetProvider();
    // Stays null both when the data model can't be built and when it offers no services; the one
    // test below covers both.
    FeatureServices* services = nullptr;
    if (object.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(handle, kDeviceCapabilitiesOnly,
                                                                   devmode.getLpbyte(), devmode.size(),
                                                                   provider.GetApplicationFeatureServices(), false))
        services = object.GetModelFeatureServices();
    if (!services)
        throw ExceptionWorkflowObjectNotInitialized(CKString(u"The data model of the queue can't be built."),
                                                    CKString(kSource), __LINE__, CKString(u"StoreUserDefaults"),
                                                    KovraException::GetThreadContextStack());
    // Import and export go through the same selection of document features, so what is exported is
    // chosen as what was imported. The services are obtained from the workflow object above, so
    // the lambda must not be used after that object is gone.
    const auto translator = [services] {
        return services->GetAttributeBytesListTranslator(DataModelIds::FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES,
                                                         DataModelIds::IOECONTEXT_INCLUSIVE,
                                                         DataModelIds::IOEFE_INCLUSIVE);
    };
    ByteBuffer defaults;
    // The import is optional: without usable defaults, the settings bound from the devmode are
    // exported as they are.
    if (FindFullFeatureSetDefaults(handle, printerName, defaults) && defaults.size() > kSmallestDefaults) {
        // Unlike in WriteAdministratorDefaults, damaged defaults are not skipped here. The
        // exception leaves for phase 2, and "UserDefaults" stays unwritten.
        const PersistentAttributes read(defaults, false, nullptr);
        AttributeBytesRawList list;
        if (read.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), list) &&
            !list.IsEmpty()) {
            PRINTEREVENTS_CONTEXT(ECIE_WORKFLOW_APPLY_ADMIN_DOCUMENT_DEFAULTS, u"PrinterEvent_Phase2Initialization");
            // Groups the imported changes and is ended explicitly, so the set is closed before the
            // export below reads the settings.
            ScopedMassSet massSet(*services);
            translator()->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
            massSet.End();
        }
    }
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                                translator()->ExportSettings());
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    uint32_t error = 0;
    // The path is the user's base path followed directly by the converted printer name; no
    // separator is added here. The removal branch of the event handler converts the name in the
    // same way to find the key it deletes.
    const std::unique_ptr<RegistryKey> key = RegistryKey::CreateRegistryKey(
        plat::HKEY_CURRENT_USER,
        User::GetUserBasePathFromRegistry(true) + KovraUtilities::ConvertPrinterNameToRegistryKey(printerName, handle),
        plat::KEY_ALL_ACCESS, error);
    if (!key || !key->IsKeyValid())
        throw ExceptionRegistryRequest(CKString(u"The user's key for the printer can't be created."), CKString(kSource),
                                       __LINE__, CKString(u"StoreUserDefaults"),
                                       KovraException::GetThreadContextStack());
    key->SetBytesValue(CKString(u"UserDefaults"), state);
}

}  // namespace

// Failures derived from std::exception are reported and not passed on, unlike in phase 1. The
// caller therefore goes on after a failed phase 2, and the plug-in slot can still answer S_OK.
void PrinterEvent_Phase2Initialization(const CKString& printerName, Printer& printer, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_PHASE2, u"PrinterEvent_Phase2Initialization");
    const PrinterHandle handle = printer.GetPrinterHandle();
    const bool installation = IsOneOf(event, {kInitialize, kUpgradePrinter});
    try {
        {
            // The inner block ends this workflow object's life before the steps below build their
            // own for the same queue.
            WorkflowObject workflow;
            const bool loaded = workflow.LoadWorkflowForPrinter(handle);
            // Administrator defaults are written only for a new or upgraded queue whose workflow
            // loaded and is not of type 2.
            if (installation && loaded && workflow.GetWorkFlowType() != 2)
                WriteAdministratorDefaults(handle, printerName);
        }
        // Installation and upgrade bind the queue's devmode; added connections store the user's
        // defaults instead. A cache refresh or a forced install does neither, so loading the
        // workflow above is all that phase 2 does for them.
        if (installation || IsOneOf(event, {kAddConnection, kAddConnectionNoUi, kTerminalServerUserInstall})) {
            try {
                if (installation)
                    BindDefaultDevmodeAndRefreshCapabilities(printerName, printer, event);
                else
                    StoreUserDefaults(printerName, printer);
            } catch (const std::exception& e) {
                // On a thread with low permissions the failure is dropped without a report. On
                // others it is reported, and in both cases the function returns normally.
                if (!OperatingSystem::IsThreadWithLowPermissions())
                    Report(&e, u"PrinterEvent_Phase2Initialization",
                           CKString(u"Exception thrown while instantiating a DataModel and updating devmode."));
            }
        }
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEvent_Phase2Initialization",
               EventText(u"Exception thrown during Phase-2 of Initialization. Event=(%u) %s, Printer=%s", event,
                         printerName));
    }
}

namespace {

// Not an event number: the handler puts it in place of the event when a cache refresh turns out to
// need no work.
constexpr int32_t kNothingToDo = -1;

// The spooler's own user data ("PrinterDriver", value "Hive") names the
// hive the spooler works in: ".default".
void SetSpoolerUsersHiveToDefault() {
    User spooler(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver"));
    const CKString hive(u".default");
    // The value is read first and written only when it differs, so repeated events cause no
    // needless registry writes.
    if (spooler.GetUserDataStringFromRegistry(CKString(), CKString(u"Hive"), CKString(), false) != hive)
        spooler.StoreUserDataStringInRegistry(CKString(), CKString(u"Hive"), false, hive, false);
}
// A marker in the queue's printer data; ProcessPendingDcpUpdates acts when it is there and deletes
// it when done.
constexpr const char16_t* kDcpUpdatesPresent = u"DCP_Updates_Present";

// An all-access handle, else a normal one; a failure of either is reported
// and handling goes on.
void OpenAllAccessHandle(Printer& printer, const CKString& printerName, int32_t event) {
    // A false answer falls through to the normal handle without a report, while an exception is
    // reported first. If both attempts fail, the function still returns normally and the printer
    // has no handle, so the caller has to test for one.
    try {
        if (printer.CreateAllAccessHandle(printerName))
            return;
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
               KovraUtilities::formatString(
                   u"An exception caught during event, %s, while attempting to open an ALL-ACCESS handle to %s.",
                   CKString(GetPrinterEventName(event)), printerName));
    }
    try {
        printer.CreateHandle(printerName);
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
               KovraUtilities::formatString(
                   u"An exception caught during event, %s, while falling back and attempting to open a normal "
                   u"handle to %s.",
                   CKString(GetPrinterEventName(event)), printerName));
    }
}

// XPS drivers print through the system's XPS print processor before OS 6.0;
// later, through the driver's own one when the driver installed it.
void CheckPrintProcessor(Printer& printer, const CKString& printerName, int32_t event) {
    // Any std::exception is reported and ends here: a wrong print processor does not undo an
    // installation that is already complete.
    try {
        const PrinterHandle handle = printer.GetPrinterHandle();
        PrintDriver driver;
        // Both branches look at the processor in use first and set the name only when it differs.
        // A queue that meets none of the conditions keeps the processor it has.
        if (plat::GetOsVersion().majorVersion < 6) {
            if ((driver.GetDriverCapability(handle, PrintDriver::kPdlGroup) & kXpsPdl) &&
                !Printer::IsUsingMs_XpsPrintProcessor(handle))
                printer.SetPrintProcessorName(CKString(Printer::kMsXpsPrintProcessor));
        } else if ((driver.GetPrintProcessorInstalledFromHandle(handle) & 0x10000) &&
                   Printer::IsPrintProcessorInstalled(CKString(Printer::kKovraNextGenPrintProcessor)) &&
                   !Printer::IsUsingKovraNextGenPrintProcessor(handle)) {
            printer.SetPrintProcessorName(CKString(Printer::kKovraNextGenPrintProcessor));
        }
    } catch (const std::exception& e) {
        Report(&e, u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
               EventText(u"Exception thrown during print processor check. Event=(%u) %s, Printer=%s", event,
                         printerName));
    }
}

}  // namespace

// Applies a compatibility-pack update to all queues of the driver, triggered by a marker on one of
// them. Only the marker's presence counts; its type and content are not looked at. Each queue gets
// its mappings refreshed and phase 2 run as for an upgrade, but not phase 1.
void ProcessPendingDcpUpdates(PrinterHandle printer) {
    uint32_t type = 0, needed = 0;
    uint8_t word[4] = {};
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, CKString(plat::kPrinterDriverDataKey),
                                                   CKString(kDcpUpdatesPresent), &type, word, 4, &needed))
        return;
    Printer own(printer);
    const CKString driverName = own.GetPrintDriverName();
    const CKString serverName = own.GetServerName();
    CKString ownName;
    Printer::GetPrinterName(printer, ownName);
    // This queue and every other of the driver: local ones, connections only
    // to the same server.
    std::vector<CKString> queues{ownName};
    std::vector<plat::PrinterInfo> local;
    Printer::EnumLocalPrinters(local);
    for (const plat::PrinterInfo& info : local) {
        const CKString name(info.printerName);
        // The queue itself already stands first in the list, so it is passed over here and not
        // updated twice. Names are compared without regard to case.
        if (name.CompareNoCase(ownName) == 0 || CKString(info.driverName).CompareNoCase(driverName) != 0)
            continue;
        // An entry without a server name is local and is taken. One on SRV2 is left out when this
        // queue's server is SRV1.
        if (!info.serverName.empty() && CKString(info.serverName).CompareNoCase(serverName) != 0)
            continue;
        queues.push_back(name);
    }
    for (const CKString& name : queues) {
        try {
            Printer queue;
            // The normal handle is tried only when the all-access one is refused. A queue that
            // opens neither way is skipped without a report, and the remaining ones still get
            // their turn.
            if (!queue.CreateAllAccessHandle(name) && !queue.CreateHandle(name))
                continue;
            const PrinterHandle handle = queue.GetPrinterHandle();
            // The old caches go before the mappings are refreshed and phase 2 rebuilds from them,
            // so the rebuild can't pick up cached data from before the update.
            Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(handle);
            ProductData product(handle, CKString(), ProductData::eModelTypeQueueProductId);
            product.UpdateRegistryMappings(CKString(), true);
            DCPUpdateHandler::UpdateVersionMapping(queue, product);
            // Passing the upgrade event makes phase 2 take its installation path: administrator
            // defaults, devmode binding and capability caches. It reports its own std::exceptions,
            // so the handler below is there for the handle and mapping steps.
            PrinterEvent_Phase2Initialization(name, queue, kUpgradePrinter);
        } catch (const std::exception& e) {
            Report(&e, u"ProcessPendingDcpUpdates",
                   KovraUtilities::formatString(u"The compatibility-pack update of %s failed.", name));
        }
    }
    // Deleted last, and also when single queues failed, since their failures are caught in the
    // loop. If the process ends midway, the marker is still there and the next call starts over
    // with all queues.
    Printer::DeletePrinterDataEx(printer, CKString(plat::kPrinterDriverDataKey), CKString(kDcpUpdatesPresent));
}

namespace {

// Queries for these two indices skip the test of the data-model cache in
// SetupForDeviceCapabilitiesCollection.
constexpr uint32_t kIndexFields = 1, kIndexCollate = 22;
// With the default pause of 1000 ms, a query waits about 31 seconds at most for a running
// installation.
constexpr int kInstallationPolls = 31;
// Atomic because it can be changed while another thread is polling; each poll reads it anew.
std::atomic<uint32_t> g_installationPollMs{1000};

}  // namespace

void SetInstallationPollForTests(uint32_t milliseconds) noexcept { g_installationPollMs = milliseconds; }

// Answers from the cache when it can. Otherwise it waits for a running installation, has the
// caches built and asks once more; the second answer is returned whatever it is.
HRESULT SetupForDeviceCapabilitiesCollection(PrinterHandle printer, MSDeviceCapabilities& capabilities,
                                             uint32_t capability, int32_t driverInterfaceState) {
    capabilities.Initialize(printer, false, driverInterfaceState, kDeviceCapabilitiesOnly, false);
    const bool alwaysAnswered = capability == kIndexFields || capability == kIndexCollate;
    // The two special indices count as having a valid cache, and for them no data source provider
    // is created at all.
    const int32_t cacheState =
        alwaysAnswered ? 1 : DataSourceProviderWithDataSources(printer).IsInfoNuggetsCacheValid(printer);
    HRESULT answer = capabilities.LoadCachedCapability(capability, true, false);
    // E_NOTIMPL is final whatever the cache state, and other results are final only with a valid
    // cache. So S_OK with cache state 0 still leads to a rebuild, and E_FAIL does so even with
    // state 1.
    if (answer != E_FAIL && (answer == E_NOTIMPL || cacheState == 1))
        return answer;
    // Built once per process: a queue whose data-model cache cannot become
    // valid is not rebuilt on every query.
    CKString name;
    // Returns the first answer unchanged, even when it is E_FAIL. If the queue's name can't be
    // read, this test is passed over and the build goes ahead.
    if (Printer::GetPrinterName(printer, name) && CapabilityCachePreparer::HasBuilt(name))
        return answer;
    PrintDriver driver;
    // The state is read before each pause, so a queue that is not being installed costs no wait.
    // After the last poll the code goes on even if the state is still phase 1 started.
    for (int poll = 0; poll < kInstallationPolls &&
                       driver.GetInstallationStateFromHandle(printer) == PrintDriver::kInstallPhase1Started;
         ++poll)
        plat::Sleep(g_installationPollMs.load());
    // The queue's data model collects the capabilities (once per process
    // until the next installation event); the answer is then asked again,
    // so that the call that built the caches is answered from them.
    CapabilityCachePreparer::Prepare(printer, nullptr);
    // Initialised a second time, now with true as the second argument, because the object was set
    // up before the caches were built.
    capabilities.Initialize(printer, true, driverInterfaceState, kDeviceCapabilitiesOnly, false);
    answer = capabilities.LoadCachedCapability(capability, true, false);
    return answer;
}

namespace {

// The merge cache's entry for the user's default devmode: the devmode
// without its stored-settings and common-configuration hashes, its paper
// made consistent with the forms, under its settings hash.
void PrefillMergeCache(PrinterHandle printer, WorkflowObjectWithReusableDataModel& workflow,
                       DevmodeMergeCache& cache) {
    KDevmode devmode;
    // A user without a default devmode, or one whose devmode lacks the driver's block, gets no
    // entry; this is not an error.
    if (!devmode.LoadFromUserDefaultDevmode(printer, true) || !devmode.HasOemBlock())
        return;
    // The two hashes are zeroed before the settings hash is computed and then written into the
    // driver's block, so the cached bytes carry the zeroes too. A devmode without persistent
    // attributes is left alone.
    if (devmode.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES)) {
        devmode.SetDwordAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, 0);
        devmode.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, 0);
        devmode.WriteAttributesToOemBlock(false);
    }
    std::unique_ptr<MsFeatureManager> manager;
    // A workflow that did not load is treated as type 1 and gives no product data below.
    CreateMsFeatureManagerForDevmode(manager, printer, devmode, workflow.IsLoaded() ? workflow.GetWorkFlowType() : 1,
                                     nullptr,
                                     workflow.GetProvider().GetApplicationFeatureServices());
    if (!manager)
        return;
    // Must come before the first hash, so that both hashes describe the corrected paper size and
    // differ only by the update of the persistent attributes.
    manager->ReconcilePaperSize();
    ProductData* product = workflow.IsLoaded() ? workflow.GetProductDataObj() : nullptr;
    const uint32_t before = manager->ComputeDevmodeSettingsHash(product);
    // The persistent attributes as the workflow's data sources and the
    // user's stored preferences make them now: an application's devmode
    // that still carries the old ones finds the refreshed devmode under the
    // first hash.
    manager->UpdatePersistentAttributesInDevmode(workflow.GetProvider().GetMSDeviceCapabilities(), product, nullptr,
                                                 printer);
    const uint32_t after = manager->ComputeDevmodeSettingsHash(product);
    // Taken after the update, so the bytes stored are the refreshed ones. The view refers to the
    // local devmode and must be used before that goes out of scope.
    const plat::DevModeView view = devmode.GetPublicDevmode();
    cache.WriteDevmodeToCache(before, after, view.Bytes(), view.Length());
}

}  // namespace

// Fills three things independently of each other: the user's port keys, the keys under a queue's
// share name and the merge cache's entry. A remote connection or a queue without a readable name
// gets none of them. The workflow and the merge cache may be null, which leaves out the last part
// only.
void PrepopulateCaches(PrinterHandle printer, WorkflowObjectWithReusableDataModel* workflow,
                       DevmodeMergeCache* mergeCache) {
    PRINTEREVENTS_CONTEXT(ECIE_PREPOPULATE_CACHES, u"KovraUI::PrepopulateCaches");
    if (Printer::IsRemotePrinterConnection(printer))
        return;
    CKString printerName;
    if (!Printer::GetPrinterName(printer, printerName))
        return;
    const CKString keyName = KovraUtilities::ConvertPrinterNameToRegistryKey(printerName, printer);
    // The user's port caches start as the spooler's.
    plat::HKEY root = plat::kNullKey;
    CKString userKey;
    if (User::GetCurrentUsersRegKeyNameForPrinter(printer, printerName, root, userKey)) {
        const CKString ports = userKey + u"\\PrinterPorts";
        RegistryKey existing;
        // Opening the key serves as the test for its existence. Ports the user already has are
        // left untouched; only a key made here is filled.
        if (!RegistryKey::OpenRegistryKey(existing, root, ports, plat::KEY_READ)) {
            uint32_t error = 0;
            if (const std::unique_ptr<RegistryKey> made =
                    RegistryKey::CreateRegistryKey(root, ports, plat::KEY_ALL_ACCESS, error)) {
                const CKString spoolers = User::GetSpoolersLowIntegrityRegKeyName() + keyName + u"\\PrinterPorts";
                RegistryKey source;
                // When the user's path is the spooler's own, there is nothing to copy, and the
                // comparison keeps the key from being copied onto itself. If the spooler has no
                // such key, the new one stays empty.
                if (spoolers != ports && RegistryKey::OpenRegistryKey(source, root, spoolers, plat::KEY_READ))
                    made->CopyKeyAndSubkeysFrom(root, spoolers);
            }
        }
    }
    // A shared queue known by its share name gets the keys of its name.
    plat::PrinterInfo info;
    // Needs level 2 information with server, queue and share name all present, so a purely local
    // or unshared queue stops here.
    if (plat::GetOsVersion().majorVersion >= 6 && Printer::GetPrinterInfo(printer, 2, info) &&
        !info.serverName.empty() && !info.printerName.empty() && !info.shareName.empty()) {
        // Builds the name under which clients reach the queue, then converts it like any printer
        // name: server "\\SRV" and share "Laser" give "\\SRV\Laser".
        const CKString shareKey = KovraUtilities::ConvertPrinterNameToRegistryKey(
            KovraUtilities::formatString(u"%s\\%s", CKString(info.serverName), CKString(info.shareName)), printer);
        // If both names lead to the same key, copying would be pointless, and with cache state 1
        // the data is already valid. Only a differing key without a valid cache goes on.
        if (shareKey.CompareNoCase(keyName) != 0 &&
            DataSourceProviderWithDataSources(printer).IsInfoNuggetsCacheValid(printer) != 1) {
            const CKString base = User::GetCurrentUsersLowIntegrityRegKeyName();
            uint32_t error = 0;
            RegistryKey source;
            // The source is opened first, so that no empty key is created for the share name when
            // there is nothing to copy.
            if (RegistryKey::OpenRegistryKey(source, plat::HKEY_LOCAL_MACHINE, base + keyName, plat::KEY_READ))
                if (const std::unique_ptr<RegistryKey> target = RegistryKey::CreateRegistryKey(
                        plat::HKEY_LOCAL_MACHINE, base + shareKey, plat::KEY_ALL_ACCESS, error))
                    target->CopyKeyAndSubkeysFrom(plat::HKEY_LOCAL_MACHINE, base + keyName);
        }
    }
    // A devmode the entry can't be made of leaves the merge cache as it is.
    if (workflow && mergeCache) {
        try {
            PrefillMergeCache(printer, *workflow, *mergeCache);
        } catch (const std::exception& e) {
            Report(&e, u"KovraUI::PrepopulateCaches", CKString(u"The merge cache's entry can't be made."));
        }
    }
}

// The common path of events and upgrades. It sorts out events that need nothing, opens a handle to
// suit the event, then runs the two installation phases or, for a removal, deletes the queue's
// keys. The event may be replaced on the way, and all later decisions use the new one. The early
// returns also skip the final clean-up of orphaned keys and files.
void PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(const CKString& printerName, int32_t event) {
    PRINTEREVENTS_CONTEXT(ECIE_PRINTER_EVENT_HANDLER, u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler");
    if (printerName.IsEmpty() || Printer::IsHiddenGuidPrinter(printerName))
        return;
    // Configuration and attribute changes, event 8 and the two mapping callbacks end here, before
    // any handle is opened.
    if (IsOneOf(event, {0, 7, 8, 10502, 10503}))
        return;
    // A removal works from the printer's name alone: no handle is opened for it below, and none is
    // tested.
    const bool removal = IsOneOf(event, {kDeleteConnection, kDelete, kCacheDelete, kDeleteConnectionNoUi});
    Printer printer;
    ReportAndPassOn(
        u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
        EventText(u"Exception thrown while preparing printer handle, etc. Event=(%u) %s, Printer=%s", event,
                  printerName),
        [&] {
            // A failure to open the handle for a connection, refresh or user install is reported
            // and ends the handling. The installing events go through OpenAllAccessHandle, which
            // swallows its failures; the handle test further down catches those. An event in
            // neither list gets no handle and ends at that same test.
            if (IsOneOf(event, {kAddConnection, kAddConnectionNoUi, kTerminalServerUserInstall, kCacheRefresh})) {
                printer.CreateHandle(printerName);
            } else if (IsOneOf(event, {kInitialize, kUpgradePrinter, kForceInstall})) {
                OpenAllAccessHandle(printer, printerName, event);
            }
            // The event is captured by reference, so a change made here holds for the rest of the
            // function, while the error text above was already built with the original event. A
            // refresh ends up as one of three: nothing to do, a full installation, or a refresh
            // still.
            if (event == kCacheRefresh && printer.GetPrinterHandle()) {
                // A queue whose printer data is not mirrored yet gets the
                // whole installation.
                uint32_t type = 0, needed = 0;
                uint8_t word[4] = {};
                // Only the value's presence matters. If it is missing, the event stays a cache
                // refresh.
                if (Printer::GetPrinterDataExMandatoryWrapper(printer.GetPrinterHandle(),
                                                              CKString(plat::kPrinterDriverDataKey),
                                                              CKString(u"FeatureKeywordSize"), &type, word, 4,
                                                              &needed)) {
                    if (Printer::IsPrinterDataMirrored(
                            Printer::GetRegPathForMirroredPrinterData(printer.GetPrinterHandle())))
                        event = kNothingToDo;
                    else {
                        // From here on the queue is treated as newly installed, so the normal
                        // handle is replaced by an all-access one, which the writes of the
                        // installation call for.
                        event = kInitialize;
                        OpenAllAccessHandle(printer, printerName, event);
                        Printer::SetFlagToEnablePrinterDriverDataMirroring(printer.GetPrinterHandle(), true);
                    }
                }
            }
        });
    if (event == kNothingToDo)
        return;
    const PrinterHandle handle = printer.GetPrinterHandle();
    if (!removal) {
        // Returns without an error when there is no working handle, so the caller sees success
        // although nothing was installed.
        if (!handle || !Printer::TestPrinterHandle(handle))
            return;
        // A refresh that is still a refresh has nothing left to do once the product cab was
        // extracted.
        if (event == kCacheRefresh && PrintDriver().HasProductCabBeenExtracted(handle))
            return;
        // The spooler's own user data is meant, not that of the user being served, so the
        // impersonation is dropped before the hive is set.
        if (IsOneOf(event, {kInitialize, kCacheRefresh, kUpgradePrinter}) && DriverLoadedContext().IsSpoolerContext()) {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            ReportAndPassOn(u"PrinterEventInitalizeDeleteAndPrinterUpgradeHandler",
                            EventText(u"Exception thrown while preparing printer handle, etc. Event=(%u) %s, Printer=%s",
                                      event, printerName),
                            [] { SetSpoolerUsersHiveToDefault(); });
        }
        {
            // A block of its own, so that the wrapper's life ends before the phases start.
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            // The base folder and registry key, with their access control, have to exist before
            // the phases store anything below them. Added connections are not in the list and rely
            // on what is already there.
            if (IsOneOf(event, {kInitialize, kCacheRefresh, kUpgradePrinter, kForceInstall,
                                kTerminalServerUserInstall})) {
                User::CreateBaseLowIntegrityFolderPathAndSetAccessControl();
                User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl();
            }
        }
        // Throws when it fails, which skips phase 2, the print processor check and the final
        // clean-up.
        PrinterEvent_Phase1Initialization(printerName, printer, event);
        // A terminal-server user install is the one event that gets phase 1 without phase 2.
        if (IsOneOf(event, {kAddConnection, kInitialize, kCacheRefresh, kAddConnectionNoUi, kUpgradePrinter,
                            kForceInstall}))
            PrinterEvent_Phase2Initialization(printerName, printer, event);
        // Includes a cache refresh that was turned into an installation above.
        if (IsOneOf(event, {kInitialize, kUpgradePrinter}))
            CheckPrintProcessor(printer, printerName, event);
    } else {
        // Without the prefix, deleting "\\PC1\Laser" on PC1 itself finds the same key as deleting
        // "Laser".
        const CKString key = KovraUtilities::ConvertPrinterNameToRegistryKey(
            StripOwnServerPrefix(printerName, User::GetFullComputerName()));
        // The same relative path is used under the user's root and, further down, under the
        // machine's.
        const CKString base = User::GetUserBasePathFromRegistry(true);
        RegistryKey user;
        if (RegistryKey::OpenRegistryKey(user, plat::HKEY_CURRENT_USER, base, plat::KEY_ALL_ACCESS))
            user.DeleteKeyAndSubkeys(key);
        ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(key);
        // Deleting a connection removes the user's key only. The machine-wide key goes when the
        // queue or its cache entry is deleted, and the spooler's impersonation is dropped for
        // that.
        if (IsOneOf(event, {kDelete, kCacheDelete})) {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            RegistryKey machine;
            if (RegistryKey::OpenRegistryKey(machine, plat::HKEY_LOCAL_MACHINE, base, plat::KEY_ALL_ACCESS))
                machine.DeleteKeyAndSubkeys(key);
        }
    }
    // Runs for additions and removals alike, with the event as it stands after any replacement.
    ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event);
}

}  // namespace printerevents

// ---------------------------------------------------------------------------
// The plug-in object's slots.

HRESULT KovraUI::PrinterEvent(const char16_t* printerName, int32_t event, uint32_t, intptr_t) {
    // Every exception is turned into E_FAIL here, so none crosses the interface to the caller. A
    // null name becomes an empty one, which the handler ignores, so the answer is then S_OK. The
    // last two arguments are not used.
    try {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_PRINTER_EVENT, __FILE__,
                                                                   u"KovraUI::PrinterEvent", __LINE__, false,
                                                                   CKString()));
        // Held for the whole handling, on the same transient state that UpgradePrinter locks.
        WorkflowObjectWithReusableDataModelLock lock(&m_oTransient);
        printerevents::PrinterEventInitalizeDeleteAndPrinterUpgradeHandler(
            printerName ? CKString(printerName) : CKString(), event);
        return S_OK;
    } catch (const std::exception& e) {
        // The report is forced for the initialise event only.
        printerevents::Report(&e, u"KovraUI::PrinterEvent", CKString(), event == printerevents::kInitialize);
    } catch (...) {
        printerevents::Report(nullptr, u"KovraUI::PrinterEvent", CKString(), event == printerevents::kInitialize);
    }
    return E_FAIL;
}

// Runs the same handler as the printer events, with the upgrade event. Levels other than 1 and 2,
// a null record and a record with a null name answer E_FAIL without a report.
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
        // Not used by name below; it lives until the handler has finished, and the lock, declared
        // after it, is released first.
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
