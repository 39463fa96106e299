#include "modellib/deviceinterface/DeviceInterface.h"

#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "modellib/deviceinterface/readers/AutoConfigKBDS.h"
#include "modellib/deviceinterface/readers/DeviceDetection.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"
#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"
#include "modellib/deviceinterface/readers/JobStatus.h"
#include "modellib/deviceinterface/readers/R58Readers.h"
#include "modellib/deviceinterface/readers/ZandrelVCDs.h"
#include "netio/device/PrintingDevice.h"
#include "netio/common/IPAddress.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ElapsedTime.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/KProcess.h"
#include "toolbox/env/MiscRoutines.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

using namespace DataModelIds;
using namespace DeviceInterfaceIds;
namespace sys = ProductDataSystem;

const char16_t* const DeviceInterface::kIppClientSettingsKey = u"Software\\Kovra\\PrinterDriver\\V5.0\\IppClient";
const char16_t* const DeviceInterface::kJavaRuntimeValue = u"JavaRuntimePath";
const char16_t* const DeviceInterface::kIppClientFolderValue = u"ArchiveFolder";

namespace {

// The feature in any context: the wildcard feature at the head.
FeatureIdWithContext AnyContext(int feature)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(FEATURE_ANY));
    path.PushFeature(FeatureId(Fe(feature)));
    return path;
}

bool IsUpgradeFeature(int feature)
{
    for (int f : kUpgradeFeatures)
        if (f == feature)
            return true;
    return false;
}

// The 32 installable-option features of the current settings.
std::vector<int> InstallableOptionFeatures()
{
    std::vector<int> out;
    for (size_t i = 0; i < sizeof(kUpgradeFeatures) / sizeof(kUpgradeFeatures[0]); ++i) {
        if (i == size_t(kUpgradeFeaturesBeforeOptionsCol))
            out.push_back(kInstallableOptionsActualCol);
        out.push_back(kUpgradeFeatures[i]);
    }
    return out;
}

bool IsAbsoluteLinuxOrWindowsPath(const CKString& path)
{
    if (path.IsEmpty())
        return false;
    if (path.GetAt(0) == u'/')
        return true;
    return path.GetLength() >= 3 && path.GetAt(1) == u':' && (path.GetAt(2) == u'\\' || path.GetAt(2) == u'/');
}

std::atomic<uint32_t> g_stockCounter{0};
std::atomic<uint32_t> g_stockWaitMs{DeviceInterface::kStockLibraryWaitMs};

}  // namespace

// ---------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------

DeviceInterface::DeviceInterface(const CKString& printerName, const CKString& port, void* printerHandle,
                                 _BidiFlag bidi, uint64_t capabilityFlags, ProductData* productData,
                                 ByteBuffer* unused, const CKString& readCommunity, const CKString& writeCommunity,
                                 bool unusedFlag)
    : m_sReadCommunity(readCommunity),
      m_eBidi(bidi),
      m_ullCapabilityFlags(capabilityFlags),
      m_hPrinter(printerHandle),
      m_pProductData(productData),
      m_uCreationTicks(ElapsedTime::GetTickCount32()),
      m_oLock(u"DeviceInterfaceResource")
{
    (void)unused;
    (void)unusedFlag;
    m_pAutoConfig = std::make_unique<AutoConfig>(readCommunity);
    m_pAutoConfigKBDS = std::make_unique<AutoConfigKBDS>(printerHandle);
    m_pDeviceCapabilitiesKBDS = std::make_unique<DeviceCapabilitiesKBDS>(printerHandle);
    m_pR58CustomType = std::make_unique<R58CustomType>();
    m_pR58ColorPin = std::make_unique<R58ColorPin>();
    m_pZandrelVCDs = std::make_unique<ZandrelVCDs>();
    m_pJobStatus = std::make_unique<JobStatus>(readCommunity, writeCommunity);
    m_pDevCapInterface = std::make_unique<DevCapInterface>();
    m_pBasicDeviceDetection = std::make_unique<BasicDeviceDetection>(readCommunity);
    m_pContextBasedRestrictions = std::make_unique<ContextBasedRestrictions>();
    // Until the first refresh-rate change the job reader reads at the status
    // interval (without an interval it would pause only the readers' own
    // default between reads).
    m_pJobStatus->SetRefreshRate(m_iStatusRefreshIntervalMs);

    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_DEVICE_INTERFACE_CONSTRUCTOR, __FILE__,
                                                               u"DeviceInterface::DeviceInterface", __LINE__, false,
                                                               CKString()));
    m_sName = printerName;
    m_sPort = port;
    m_sReaderAddress = ReaderAddressOfPort(m_sPort);
    const auto handle = static_cast<PrinterHandle>(m_hPrinter);
    if (Printer::IsValidHandle(handle)) {
        PrintDriver driver;
        m_ullDriverCapabilityFlags = driver.GetDriverCapability(handle, kDriverCapabilityPdlMask);
        m_bEarlyInstallation = driver.GetInstallationStateFromHandle(handle) < 32;
    }

    if (m_eBidi != 0 && !m_sPort.IsEmpty())
        IdentifyDeviceAndStartReaders();

    // No live device (bidi off, no port, nothing answered) or no product
    // data for it: the packs are checked without a device id, and the two
    // readers that can work from their caches start.
    if (m_iValidityState != kValidityValid) {
        if (m_pProductData != nullptr) {
            try {
                DCPUpdateHandler(CKString(), *m_pProductData).CheckForAndInstallDCPUpdates(false, nullptr);
            } catch (const KovraException&) {
                // The check reports its failures by its result; nothing stops the construction.
            }
        }
        m_pDevCapInterface->Initialize(ThreadedBidi::TERMINATION_MODE_2, CKString(), m_pProductData, false);
        const bool familyModel =
            m_pProductData != nullptr && m_pProductData->GetModelName() == u"kdrv-upd-family_m";
        m_pAutoConfig->Initialize(ThreadedBidi::TERMINATION_MODE_2, familyModel ? m_sReaderAddress : CKString(),
                                  m_pProductData, false);
    }
}

void DeviceInterface::IdentifyDeviceAndStartReaders()
{
    using TB = ThreadedBidi;
    const auto handle = static_cast<PrinterHandle>(m_hPrinter);
    m_pBasicDeviceDetection->Initialize(TB::TERMINATION_MODE_4, m_sReaderAddress, m_pProductData, false);
    if (!m_pBasicDeviceDetection->IsDetected())
        return;
    CKString model, oid;
    m_pBasicDeviceDetection->GetIdentification(model, oid);
    m_sDetectedModel = model;
    // The option reader asks the same device with the same community: the
    // detection's answer shows it is there.
    if (m_pBasicDeviceDetection->AnsweredOverSnmp())
        m_pAutoConfig->TakeDeviceAnswer(m_sReaderAddress);

    // The device's product data: by its system object id alone, else, for a
    // printer of the universal driver and a device of ours, after one
    // compatibility-pack update.
    ProductData byDevice;
    m_iValidityState =
        byDevice.Initialize(handle, oid, ProductData::eModelTypeSysObjectIdOnly) ? kValidityValid
                                                                                   : kValidityNoProductData;
    if (m_iValidityState != kValidityValid) {
        ProductData installed;
        installed.Initialize(handle, CKString(), ProductData::eModelTypeQueueModelId);
        if (installed.GetPrinterProductUniqueId() == u"UNIV" && PrintingDevice::IsKovraDevice(oid)) {
            bool updated = false;
            try {
                updated = DCPUpdateHandler(oid, byDevice).CheckForAndInstallDCPUpdates(false, nullptr);
            } catch (const KovraException&) {
                updated = false;
            }
            if (updated) {
                m_iValidityState =
                    byDevice.Initialize(handle, oid, ProductData::eModelTypeSysObjectIdOnly) ? kValidityValid
                                                                                               : kValidityNoProductData;
                byDevice.Initialize(handle, oid, ProductData::eModelTypeSysObjectId);
            }
        }
    }
    if (m_iValidityState != kValidityValid)
        return;

    if (m_pProductData != nullptr) {
        try {
            DCPUpdateHandler(oid, *m_pProductData).CheckForAndInstallDCPUpdates(false, nullptr);
        } catch (const KovraException&) {
            // Its result is not used.
        }
    }
    const CKString productId = m_pProductData != nullptr ? m_pProductData->GetPrinterProductUniqueId() : CKString();
    if (productId != u"RHLK" && productId != u"SIWW") {
        const bool kbds = m_pProductData != nullptr && !m_pProductData->GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank();
        if (kbds)
            m_pDeviceStatus = std::make_unique<DeviceStatusKBDS>(m_hPrinter, m_ullCapabilityFlags, m_bEarlyInstallation);
        else
            m_pDeviceStatus =
                std::make_unique<DeviceStatusSNMP>(m_hPrinter, oid, m_sReadCommunity, m_ullCapabilityFlags);
        m_pDeviceStatus->SetRefreshRate(m_iStatusRefreshIntervalMs);
    }
    if (m_pProductData != nullptr)
        m_pProductData->Initialize(handle, oid, ProductData::eModelTypeSysObjectId);

    m_pDevCapInterface->Initialize(TB::TERMINATION_MODE_4, m_sReaderAddress, m_pProductData, false);
    if (m_iValidityState != kValidityValid)
        return;
    if (m_eBidi == 1) {
        m_pAutoConfigKBDS->Initialize(TB::TERMINATION_MODE_4, m_sReaderAddress, m_pProductData, m_bEarlyInstallation);
        m_pDeviceCapabilitiesKBDS->Initialize(TB::TERMINATION_MODE_4, m_sReaderAddress, m_pProductData, m_bEarlyInstallation);
        m_pAutoConfig->Initialize(TB::TERMINATION_MODE_4, m_sReaderAddress, m_pProductData, false);
        m_pContextBasedRestrictions->Initialize(TB::TERMINATION_MODE_3, m_sReaderAddress, m_pProductData, false);
        m_pR58CustomType->Initialize(TB::TERMINATION_MODE_3, m_sReaderAddress, m_pProductData, false);
        m_pR58ColorPin->Initialize(TB::TERMINATION_MODE_5, m_sReaderAddress, m_pProductData, false);
        if (m_pDeviceStatus)
            m_pDeviceStatus->Initialize(TB::TERMINATION_MODE_5, m_sReaderAddress, m_pProductData, false);
        if ((m_ullCapabilityFlags & 1) != 0)
            m_pJobStatus->Initialize(TB::TERMINATION_MODE_5, m_sReaderAddress, m_pProductData, false);
    } else if (m_eBidi == 2) {
        m_pAutoConfigKBDS->Initialize(TB::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData, false);
        m_pDeviceCapabilitiesKBDS->Initialize(TB::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData, false);
        m_pAutoConfig->Initialize(TB::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData, false);
        m_pContextBasedRestrictions->Initialize(TB::TERMINATION_MODE_1, m_sReaderAddress, m_pProductData, false);
        m_pR58CustomType->Initialize(TB::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData, false);
        m_pR58ColorPin->Initialize(TB::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData, false);
    }
}

DeviceInterface::~DeviceInterface()
{
    // The status reader goes first; the other readers follow in the reverse
    // order of their members.
    m_pDeviceStatus.reset();
}


// ---------------------------------------------------------------------------
// Accessors and device facts
// ---------------------------------------------------------------------------

CKString& DeviceInterface::GetPort()
{
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    return m_sPort;
}

CKString& DeviceInterface::GetName()
{
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    return m_sName;
}

CKString& DeviceInterface::GetModelName()
{
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    return m_sDetectedModel;
}

bool DeviceInterface::IsValid()
{
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    return m_iValidityState == kValidityValid;
}

int DeviceInterface::SetRefreshInterval(int statusIntervalMs, int jobIntervalMs)
{
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    const int previous = m_iStatusRefreshIntervalMs;
    m_iStatusRefreshIntervalMs = statusIntervalMs;
    if (m_pDeviceStatus)
        m_pDeviceStatus->SetRefreshRate(statusIntervalMs);
    m_pJobStatus->SetRefreshRate(jobIntervalMs);
    return previous;
}

bool DeviceInterface::DoesPrinterTrackJobs()
{
    return m_iValidityState == kValidityValid && m_pJobStatus->DoesPrinterTrackJobs();
}

int DeviceInterface::DeleteActivePrintJob(int jobId)
{
    if (m_iValidityState != kValidityValid)
        return -1;
    const int result = m_pJobStatus->TerminateJob(jobId);
    m_pJobStatus->UpdateImmediately();
    return result;
}

bool DeviceInterface::FindCompletedZandrelJob(_CompletedJob& job)
{
    return m_iValidityState == kValidityValid && m_pJobStatus->FindZandrelCompletedJob(job);
}

void DeviceInterface::UpdateDataModelWithAutoConfigInfo()
{
    m_pAutoConfig->UpdateDataModel(m_pObserverInterfaces, m_pFeatureServices, m_pCapabilitiesIntegrator);
}

void DeviceInterface::ForcedRefreshDeviceStatus()
{
    if (!m_pDeviceStatus)
        return;
    m_pDeviceStatus->UpdateImmediately();
    if ((m_pDeviceStatus->GetFlags() & 1) != 0)
        m_pJobStatus->UpdateImmediately();
}

void DeviceInterface::TakeCachedCapabilityDocument(ByteBuffer& document, CKString& text)
{
    document.clear();
    text.Empty();
    if (!m_pDevCapInterface->GetCapabilityDocument(document, text)) {
        document.clear();
        text.Empty();
    }
    m_oDeviceCapabilityData = document;
}

void DeviceInterface::IntegrateValueAddedReader(ICapabilitiesIntegrator& capabilities)
{
    if (m_iValidityState != kValidityValid)
        m_pZandrelVCDs->SetDefaultNames(m_pProductData, &capabilities);
    else if (m_eBidi == 1)
        m_pZandrelVCDs->InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_3, m_sReaderAddress, m_pProductData,
                                                   &capabilities);
    else if (m_eBidi == 2)
        m_pZandrelVCDs->InitializeWithCapabilities(ThreadedBidi::TERMINATION_MODE_2, m_sReaderAddress, m_pProductData,
                                                   &capabilities);
}

bool DeviceInterface::ProductTracksJobs(ProductData& productData)
{
    JobStatus::TrackingFacts facts;
    facts.kbds = !productData.GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank();
    facts.controllerFamily = productData.GetControllerFamily(true);
    facts.platformVersion = productData.GetPlatformVersion();
    facts.productId = productData.GetPrinterProductUniqueId();
    return JobStatus::DoesPrinterTrackJobs(facts);
}

CKString DeviceInterface::DetectedSysObjectId() const
{
    CKString model, oid;
    m_pBasicDeviceDetection->GetIdentification(model, oid);
    return oid;
}

void DeviceInterface::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources)
{
    dataSources.push_back(m_pJobStatus.get());
    dataSources.push_back(m_pAutoConfigKBDS.get());
    dataSources.push_back(m_pDeviceCapabilitiesKBDS.get());
    if (m_pDeviceStatus)
        dataSources.push_back(m_pDeviceStatus.get());
}

// ---------------------------------------------------------------------------
// Registrations while the model integrates
// ---------------------------------------------------------------------------

void DeviceInterface::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({kCbrUserRestricted}),
                                        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    for (int feature : kUpgradeFeatures)
        observerInterfaces.RegisterUpgradeObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT), Path({feature}),
                                                   OBSERVER_PRIORITY_FEATURE_SYNC);
    observerInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kSendKovraJobTicket}),
                                        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// ---------------------------------------------------------------------------
// The current-settings phase
// ---------------------------------------------------------------------------

namespace {

bool OldTicketLevel(ProductData* productData)
{
    return productData == nullptr || !productData->IsAcceptableMinimumKCPTLevel(1.0);
}

}  // namespace

void DeviceInterface::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    observerInterfaces.RegisterObserver(*this, current, AnyContext(kAdColorAccessControl), changed,
                                        OBSERVER_PRIORITY_FEATURE_SYNC);
    observerInterfaces.RegisterObserver(*this, current, AnyContext(kDeviceBidiRefreshRate), changed,
                                        OBSERVER_PRIORITY_FEATURE_SYNC);
    observerInterfaces.RegisterObserver(*this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
                                        OBSERVER_PRIORITY_EVENT_DEFAULT);
    if (OldTicketLevel(m_pProductData))
        observerInterfaces.RegisterObserver(*this, current, Path({kMsColorMode}), changed,
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
    if (m_iValidityState == kValidityValid) {
        m_pR58ColorPin->RegisterForCurrentSettingsChanges(observerInterfaces);
        m_pAutoConfig->RegisterForCurrentSettingsChanges(observerInterfaces);
        m_pR58CustomType->RegisterForCurrentSettingsChanges(observerInterfaces);
        m_pZandrelVCDs->RegisterForCurrentSettingsChanges(observerInterfaces);
    }
    for (int feature : InstallableOptionFeatures())
        observerInterfaces.RegisterUpgradeObserver(*this, current, Path({feature}), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void DeviceInterface::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    if (OldTicketLevel(m_pProductData))
        observerInterfaces.UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({kMsColorMode}),
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                              OBSERVER_PRIORITY_FEATURE_SYNC);
}

void DeviceInterface::UpdateWebLinks(FeatureServices& services)
{
    const auto supported = [&](int feature) { return services.IsFeatureSupported(Path({feature}), true); };
    const auto setText = [&](int feature, const CKString& text) {
        services.GetStringFeature(Path({feature})).SetValue(text);
    };
    // A web link is made only from a well-formed address: the port name
    // ("K_" + address) or a host name never reaches a link as it stands.
    CKString portAddress = DeviceAddress();
    const bool portAddressValid = !portAddress.IsBlank();
    CIPAddress::WrapIPv6URLIfNeeded(&portAddress);

    if ((m_iValidityState == kValidityValid || m_iValidityState == kValidityUndecided || m_eBidi == 0) &&
        supported(kWebLinkSystem)) {
        CKString address;
        if (m_eBidi == 1 && portAddressValid) {
            setText(kWebLinkSystem, KovraUtilities::formatString(u"http://%s", portAddress.c_str()));
            address = DeviceAddress();
        } else if (m_eBidi == 0) {
            CKString kind;
            Printer::GetPrinterIPOrHostFromPort(static_cast<PrinterHandle>(m_hPrinter), address, kind);
            if (!IsPlainDeviceAddress(address))
                address.Empty();
        }
        CIPAddress::WrapIPv6URLIfNeeded(&address);
        if (!address.IsBlank() && CIPAddress::ValidateIPFormat(address, IP_VERSION_6, false))
            setText(kWebLinkSystem, KovraUtilities::formatString(u"http://%s", address.c_str()));
    }

    const CKString language = TextResourceLoader::GetHyperlinkLanguageCodes();
    const bool plainNetworkDevice = m_iValidityState == kValidityValid && m_pProductData != nullptr &&
                                    m_pProductData->GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank();
    const auto appendLanguage = [&](int feature) {
        if (!supported(feature))
            return;
        CKString text;
        services.GetStringFeature(Path({feature})).GetValue(text, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        if (!text.IsEmpty())
            setText(feature, KovraUtilities::formatString(u"%s%s", text.c_str(), language.c_str()));
    };
    const auto support = [&]() {
        if (!supported(kWebLinkSupport))
            return;
        ValueId branding;
        services.GetOptionFeature(Path({kWebLinkSupportBranding})).GetValue(branding,
                                                                             FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        CKString link;
        if (portAddressValid && branding.GetValueEnum() == vTuvrelSmart)
            link = KovraUtilities::formatString(u"http://%s/kovra_upr_tech_post", portAddress.c_str());
        else if (portAddressValid && branding.GetValueEnum() == vSmartQuorvantis)
            link = KovraUtilities::formatString(u"http://%s/support/ma", portAddress.c_str());
        setText(kWebLinkSupport, link);
    };
    if (plainNetworkDevice) {
        if (portAddressValid && supported(kWebLinkSystem))
            setText(kWebLinkSystem, KovraUtilities::formatString(u"http://%s", portAddress.c_str()));
        support();
        for (int f : {kWebLinkRegistration, kWebLinkSupplies, kWebLinkDocumentation, kWebLinkHomepage})
            appendLanguage(f);
        if (portAddressValid && supported(kWebLinkSavedJobs))
            setText(kWebLinkSavedJobs,
                    KovraUtilities::formatString(u"http://%s/sharedsavedjobs.html", portAddress.c_str()));
    } else {
        for (int f : {kWebLinkSupport, kWebLinkRegistration, kWebLinkSupplies, kWebLinkDocumentation,
                      kWebLinkHomepage})
            appendLanguage(f);
    }
}

namespace {

// The port names the device: the address the port monitor keeps for a port
// of that name, or the name itself; empty unless it is a plain address.
CKString PlainAddressOfPort(const CKString& port)
{
    CKString address = Printer::GetPrinterIPOrHostFromPort(port);
    address.Trim();
    return DeviceInterface::IsPlainDeviceAddress(address) ? address : CKString();
}

}  // namespace

CKString DeviceInterface::DeviceAddress() const { return PlainAddressOfPort(m_sPort); }

CKString DeviceInterface::ReaderAddressOfPort(const CKString& port)
{
    const CKString address = PlainAddressOfPort(port);
    return address.IsEmpty() ? port : address;
}

void DeviceInterface::UpdateCurrentSettings(FeatureServices& featureServices)
{
    m_pFeatureServices = &featureServices;
    FeatureServices& services = featureServices;
    services.RegisterObserver(*this, EventId(EVENT_OBTAIN_LANFAX_REGISTRY_VALUES), OBSERVER_PRIORITY_EVENT_DEFAULT);
    services.RegisterObserver(*this, EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), OBSERVER_PRIORITY_EVENT_DEFAULT);

    for (ThreadedBidi* reader : std::initializer_list<ThreadedBidi*>{
             m_pContextBasedRestrictions.get(), m_pAutoConfig.get(), m_pR58CustomType.get(), m_pZandrelVCDs.get(),
             m_pR58ColorPin.get()})
        reader->UpdateDataModel(m_pObserverInterfaces, &services, m_pCapabilitiesIntegrator);

    UpdateWebLinks(services);

    if (m_iValidityState != kValidityValid)
        services.ProcessEvent(EventNotification(EventId(EVENT_BIDI_ATTEMPTS_FAILED),
                                                reinterpret_cast<void*>(uintptr_t(EVENT_UPDATE_DATA_MODEL_WITH_STATUS))));

    OptionFeatureRef connection = services.GetOptionFeature(Path({kDeviceConnection}));
    ValueId state;
    connection.GetValue(state, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    if (m_iValidityState == kValidityValid) {
        if (state.GetValueEnum() != vDeviceConnectionConnectedWithData)
            connection.SetValue(ValueId(Va(vDeviceConnectionConnected)), true, false);
    } else if (state.GetValueEnum() == vDeviceConnectionConnectedWithData) {
        connection.SetValue(ValueId(Va(vDeviceConnectionDisconnected)), true, false);
    }

    ListOfFeaturesRef features = services.GetFeatures();
    if (m_pProductData != nullptr) {
        const int32_t speed = m_pProductData->GetRatedSpeed();
        features.GetIntegerFeature(Path({kDevicePrintRate})).SetValue(speed);
        features.GetIntegerFeature(Path({kDevicePrintRatePpm})).SetValue(speed);
        features.GetOptionFeature(Path({kDevicePrintRateUnit})).SetValue(ValueId(Va(vPagesPerMin)), true, false);
    }
    bool separator = false;
    if (Printer::IsValidHandle(static_cast<PrinterHandle>(m_hPrinter))) {
        Printer printer(static_cast<PrinterHandle>(m_hPrinter), false);
        const plat::PrinterInfo* info = printer.GetPrinterInfo(2);
        separator = info != nullptr && !info->sepFile.empty();
    }
    features.GetBooleanFeature(Path({kMsSeparator})).SetValue(separator);
    features.GetBooleanFeature(Path({kUnidrvChangeColorModeOnDoc}))
        .SetValue(m_pProductData != nullptr && m_pProductData->AllowColorChangeOnDoc());
    const CKString oid = DetectedSysObjectId();
    if (!oid.IsBlank())
        features.GetStringFeature(Path({kSysObjId})).SetValue(oid);
}

// ---------------------------------------------------------------------------
// Notifications
// ---------------------------------------------------------------------------

void DeviceInterface::ProcessNotification(const INotification& notification, unsigned priority)
{
    (void)priority;
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
            const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (change != nullptr)
                ProcessFeatureChange(*change);
        }
    }
    const auto* event = dynamic_cast<const EventNotification*>(&notification);
    if (event == nullptr)
        return;
    switch (event->GetEventId().GetEventEnum()) {
    case EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT:
        if (m_pFeatureServices != nullptr)
            m_pFeatureServices->UnregisterObserver(
                *this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
                OBSERVER_PRIORITY_EVENT_DEFAULT);
        UpdateDataModelWithDeviceStatus();
        break;
    case EVENT_OBTAIN_LANFAX_REGISTRY_VALUES:
        UpdateLANFaxRegistryInfo();
        break;
    case EVENT_LOAD_NAMED_PAPER_FROM_DEVICE:
        if (event->GetParam() != nullptr)
            GetStockLibraryDataFromDevice(*static_cast<const CKString*>(event->GetParam()));
        break;
    default:
        break;
    }
}

void DeviceInterface::ProcessFeatureChange(const FeatureChangeNotification& change)
{
    const SettingsEnum instance = change.GetSettingsInstanceId().GetSettingsEnum();
    const FeatureChangeEnum kind = change.GetFeatureChangeId().GetFeatureChangeEnum();
    const FeatureIdWithContext key(change.GetSettingIdWithContext());
    const int feature = key.GetFeatureId().GetFeatureEnum();

    if (instance == SETTINGS_CAPABILITIES) {
        if (kind == FEAT_CHANGE_SUPPORTED_CHANGED && feature == kSendKovraJobTicket &&
            m_pIntegratorInterfaces != nullptr &&
            m_pIntegratorInterfaces->GetCapabilitiesIntegrator().IsSupported(Path({kSendKovraJobTicket}), true,
                                                                             true)) {
            if (TraceRuleBuilder("AddJobTicketConstraints"))
                AddJobTicketConstraints(m_pIntegratorInterfaces->GetConstraintsIntegrator());
        }
        return;
    }
    if (instance == SETTINGS_DEFAULT) {
        if (key == Path({kCbrUserRestricted})) {
            if (m_pObserverInterfaces != nullptr)
                m_pObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_DEFAULT),
                                                          Path({kCbrUserRestricted}),
                                                          FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                          OBSERVER_PRIORITY_DELAYED);
            ImportContextBasedRestrictions();
        } else if (IsUpgradeFeature(feature) && m_pIntegratorInterfaces != nullptr) {
            ProcessInstallableOptionsUpgradeInParticularSettings(m_pIntegratorInterfaces->GetDefaultSettings(),
                                                                 feature);
        }
        return;
    }
    if (instance != SETTINGS_CURRENT)
        return;
    if (feature == kMsColorMode) {
        InitializeDriverColorFeatures();
    } else if (feature == kDeviceBidiRefreshRate) {
        int32_t minutes = 0;
        if (m_pFeatureServices != nullptr &&
            m_pFeatureServices->GetIntegerFeature(Path({kDeviceBidiRefreshRate}))
                .GetValue(minutes, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED)) {
            const int interval = minutes * 6000;
            SetRefreshInterval(interval, interval);
        }
        // Only the first change is followed.
        if (m_pObserverInterfaces != nullptr)
            m_pObserverInterfaces->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                                                      AnyContext(kDeviceBidiRefreshRate),
                                                      FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                                      OBSERVER_PRIORITY_FEATURE_SYNC);
    } else if (feature == kAdColorAccessControl) {
        if (m_pFeatureServices == nullptr)
            return;
        ValueId access(VALUE_UNSPECIFIED);
        m_pFeatureServices->GetOptionFeature(Path({kAdColorAccessControl}))
            .GetValue(access, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        int result = vPrivilegedYes;
        if (access.GetValueEnum() == vAccessEnabled) {
            CKString groups;
            m_pFeatureServices->GetStringFeature(Path({kAdColorGroupList}))
                .GetValue(groups, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
            // A group check that could not be made is no authorisation.
            if (!groups.IsEmpty() && IsLoggedInUserAuthorizedToPrintColor(groups) != KCA_AUTHORIZED)
                result = vPrivilegedNo;
        }
        m_pFeatureServices->GetOptionFeature(Path({kPrivilegedColorPrint})).SetValue(ValueId(Va(result)), true, false);
    } else if (feature == kInstallableOptionsActualCol) {
        if (m_pFeatureServices == nullptr || m_pIntegratorInterfaces == nullptr)
            return;
        const FeatureIdWithContext hold = Path({kInstallableOptionsActualCol, kInstallableHoldForAuthentication});
        if (!m_pIntegratorInterfaces->GetCapabilitiesIntegrator().IsSupported(hold, true, true))
            return;
        OptionFeatureRef setting = m_pFeatureServices->GetOptionFeature(hold);
        if (!setting.IsSpecified())
            setting.SetValue(ValueId(Va(vHoldPin)), true, false);
    } else if (IsUpgradeFeature(feature) && m_pFeatureServices != nullptr) {
        ProcessInstallableOptionsUpgradeInParticularSettings(m_pFeatureServices->GetFeatures(), feature);
    }
}

void DeviceInterface::ProcessInstallableOptionsUpgradeInParticularSettings(ListOfFeaturesRef collection, int feature)
{
    ValueId value;
    const bool specified =
        collection.GetOptionFeature(Path({feature})).GetValue(value, FeatureRef::E_ASSERT_IF_UNSUPPORTED);
    int target = feature;
    if (feature == kDeviceOptionalMemory) {
        target = kInstallableMemoryActual;
    } else if (feature == kInstallableOutputDeliveryUnit && m_pProductData != nullptr &&
               m_pProductData->GetPrinterProductUniqueId() == u"PTLK" &&
               value.GetValueEnum() == vStandardFinisherMain) {
        value = ValueId(Va(vMainTray));
    }
    collection.GetOptionFeature(Path({kInstallableOptionsActualCol, target})).SetValue(value, specified, false);
}

void DeviceInterface::InitializeDriverColorFeatures()
{
    if (m_pProductData == nullptr || m_pFeatureServices == nullptr || m_pIntegratorInterfaces == nullptr)
        return;
    if (m_pProductData->GetControllerFamily(true) == ProductData::kValueLumtar ||
        m_pProductData->GetPrinterProductUniqueId() == u"FGQE")
        return;
    FeatureServices& services = *m_pFeatureServices;
    const auto supported = [&](int f) { return services.IsFeatureSupported(Path({f}), true); };
    ValueId sync;
    const bool syncOn = supported(kSyncAppAndDriverBlackAndWhite) &&
                        services.GetOptionFeature(Path({kSyncAppAndDriverBlackAndWhite}))
                            .GetValue(sync, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED) &&
                        sync.GetValueEnum() == vSyncBwOn;
    bool oldTicket = false;
    {
        CKString level = m_pProductData->GetInfo(CKString(u"KCPT_SUPPORT"));
        level.Trim();
        const std::string text = level.ToUtf8();
        char* end = nullptr;
        const double number = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
        oldTicket = number < 1.0;
    }
    if (!syncOn && !oldTicket)
        return;
    if (!supported(kColorEffectsType) || !IsColorDevice(*m_pIntegratorInterfaces))
        return;
    ValueId mode;
    services.GetOptionFeature(Path({kMsColorMode})).GetValue(mode, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    const bool monochrome = mode.GetValueEnum() == vMonochromeGrayscale;
    if (supported(kColorAdjustmentSet)) {
        OptionFeatureRef adjustment = services.GetOptionFeature(Path({kColorAdjustmentSet}));
        ValueId current;
        adjustment.GetValue(current, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        if (monochrome) {
            if (current.GetValueEnum() != vAdjustmentMonochrome && current.GetValueEnum() != vCustomColorCorrection)
                adjustment.SetValue(ValueId(Va(vAdjustmentMonochrome)), true, false);
        } else if (current.GetValueEnum() == vAdjustmentMonochrome) {
            adjustment.SetValue(ValueId(Va(vAdjustmentAutomatic)), true, false);
        }
        return;
    }
    OptionFeatureRef effects = services.GetOptionFeature(Path({kColorEffectsType}));
    ValueId current;
    effects.GetValue(current, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    if (monochrome) {
        if (current.GetValueEnum() != vMonochromeGrayscale)
            effects.SetValue(ValueId(Va(vMonochromeGrayscale)), true, false);
    } else if (current.GetValueEnum() == vMonochromeGrayscale) {
        effects.SetValue(ValueId(Va(vColor)), true, false);
    }
}

void DeviceInterface::ImportContextBasedRestrictions()
{
    if (!m_bRestrictionsStarted) {
        m_bRestrictionsStarted = true;
        m_pContextBasedRestrictions->Initialize(ThreadedBidi::TERMINATION_MODE_1, m_sReaderAddress, m_pProductData, false);
    }
    ByteBuffer restrictions;
    if (m_pContextBasedRestrictions->GetRestrictions(restrictions) && m_pIntegratorInterfaces != nullptr)
        m_pIntegratorInterfaces->ImportCBRs(restrictions);
}

void DeviceInterface::UpdateDataModelWithDeviceStatus()
{
    if (m_pDeviceStatus)
        m_pDeviceStatus->UpdateDataModel(m_pObserverInterfaces, m_pFeatureServices, m_pCapabilitiesIntegrator);
}

void DeviceInterface::UpdateLANFaxRegistryInfo()
{
    if (!m_pDeviceStatus || !m_pDeviceStatus->GetLDAPServerData())
        return;
    LDAPServerRecord record;
    if (!m_pDeviceStatus->GetLDAPRecord(record))
        return;
    const auto handle = static_cast<PrinterHandle>(m_hPrinter);
    CKString name, port;
    Printer::GetPrinterName(handle, name);
    Printer::GetPrinterPort(handle, port);
    const CKString key = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(name, port, handle);
    User user(CKString(u"PrinterDriver"));
    const auto number = [&](const char16_t* value, int32_t n) {
        user.StoreUserDataLongInRegistry(key, CKString(value), false, n, true);
    };
    const auto text = [&](const char16_t* value, const CKString& t) {
        user.StoreUserDataStringInRegistry(key, CKString(value), false, t, true);
    };
    number(u"KLANFaxMem", record.lanFaxMemory);
    number(u"KLDAPPriPort", record.primaryPort);
    number(u"KLDAPBackPort", record.backupPort);
    number(u"KLDAPServerFlag", record.serverFlag);
    number(u"KLDAPServerType", record.serverType);
    text(u"KLDAPAttribLoginName", record.loginNameAttribute);
    text(u"KLDAPAttribName", record.nameAttribute);
    text(u"KLDAPAttribEmail", record.emailAttribute);
    text(u"KLDAPAttribPhone", record.phoneAttribute);
    text(u"KLDAPAttribAddress", record.addressAttribute);
    text(u"KLDAPAttribOffice", record.officeAttribute);
    text(u"KLDAPAttribCity", record.cityAttribute);
    text(u"KLDAPAttribState", record.stateAttribute);
    text(u"KLDAPAttribZip", record.postalCodeAttribute);
    text(u"KLDAPAttribCountry", record.countryAttribute);
    text(u"KLDAPAttribFax", record.faxAttribute);
    text(u"KLDAPPriHostName", record.primaryHostName);
    text(u"KLDAPBackHostName", record.backupHostName);
    text(u"KLDAPPriIP", record.primaryIPv4);
    text(u"KLDAPBackIP", record.backupIPv4);
    text(u"KLDAPDirRoot", record.searchRoot);
}

// ---------------------------------------------------------------------------
// The device's paper stock library
// ---------------------------------------------------------------------------

bool DeviceInterface::GetStockLibraryDataFromDevice(const CKString& destination)
{
    sys::DeleteRegularFile(destination);
    if (m_pFeatureServices == nullptr)
        return false;
    CKString address;
    if (!m_pFeatureServices->GetStringFeature(Path({kDeviceBidiIpAddress}))
             .GetValue(address, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED))
        return false;
    address.Trim();
    // The address reaches the client's command line: an IP address or a
    // plain host name only.
    if (address.IsEmpty() || !IsPlainDeviceAddress(address))
        return false;

    // The runtime and the client's archives are settings of the machine,
    // by absolute path; without them there is no client to run.
    CKString runtime, archives;
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(kIppClientSettingsKey),
                                         plat::KEY_READ)) {
            runtime = key.GetStringValue(CKString(kJavaRuntimeValue), CKString());
            archives = key.GetStringValue(CKString(kIppClientFolderValue), CKString());
        }
    } catch (const KovraException&) {
        runtime.Empty();
    }
    if (!IsAbsoluteLinuxOrWindowsPath(runtime) || !IsAbsoluteLinuxOrWindowsPath(archives) ||
        !sys::FileExists(runtime)) {
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_JAVA_VIRTUAL_MACHINE_NOT_INSTALLED)));
        return false;
    }

    // Each call writes a file of its own, moved onto the destination when
    // complete: two printers fetching at once never share one file.
    User user(u"PrinterDriver");
    const CKString folder = user.GetUserApplicationDirectory();
    if (!sys::DirectoryExists(folder))
        sys::CreateDirectory(folder);
    const CKString result = sys::JoinPath(
        folder, KovraUtilities::formatString(u"NGStockLibrary-%d-%u.kcp", int(::getpid()), unsigned(g_stockCounter++)));
    sys::DeleteRegularFile(result);
    // The client is a program of this system: it gets Linux paths.
    std::string linuxArchives, linuxResult;
    if (!sys::ToLinuxPath(archives, linuxArchives) || !sys::ToLinuxPath(result, linuxResult))
        return false;
    std::vector<CKString> arguments;
    CKString classPath;
    for (const char* jar : {"jippStack.jar", "jippAsk.jar", "jippOps.jar", "jippData.jar", "jippUtil.jar"}) {
        if (!classPath.IsEmpty())
            classPath += u":";
        classPath += CKString::FromUtf8(linuxArchives + "/" + jar);
    }
    for (const CKString& a : {CKString(u"-cp"), classPath, CKString(u"com.kovra.IppUtil.Client"), CKString(u"999"),
                              KovraUtilities::formatString(u"http://%s", address.c_str()), CKString(u"-l"),
                              CKString(u"0"), CKString(u"-o"), CKString(u"2"), CKString::FromUtf8(linuxResult)})
        arguments.push_back(a);

    // KProcess takes the Windows form of a path.
    const auto windowsForm = [](const CKString& path) {
        std::u16string windows;
        if (path.GetAt(0) != u'/')
            return path;
        return plat::MapLinuxPath(path.ToUtf8(), windows) == plat::ERROR_SUCCESS ? CKString(windows) : CKString();
    };
    const CKString program = windowsForm(runtime);
    const CKString workingFolder = windowsForm(archives);
    bool moved = false;
    try {
        KProcess process;
        KStartupInformation startup;
        KProcessInformation info;
        process.SpawnProcess(program, arguments, startup, info, 0, &workingFolder);
        if (!KProcess::WaitForProcessWithTimeout(info.process, g_stockWaitMs.load()))
            plat::TerminateProcess(info.process, 1);
        KProcess::CloseProcessHandles(info);
    } catch (const KovraException&) {
        sys::DeleteRegularFile(result);
        return false;
    }
    struct stat st;
    if (::lstat(linuxResult.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        moved = sys::MoveRegularFile(result, destination);
    sys::DeleteRegularFile(result);
    return moved;
}

void DeviceInterface::SetStockLibraryWaitForTesting(uint32_t milliseconds)
{
    g_stockWaitMs = milliseconds == 0 ? kStockLibraryWaitMs : milliseconds;
}

bool DeviceInterface::IsPlainDeviceAddress(const CKString& address)
{
    if (address.IsEmpty() || address.GetLength() > 253)
        return false;
    if (CIPAddress::ValidateIPFormat(address, IP_VERSION_4, false))
        return true;
    const auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (address.Find(u':') >= 0) {
        // A numeric IPv6 address, an IPv4 tail and a zone allowed.
        bool zone = false;
        for (int i = 0; i < address.GetLength(); ++i) {
            const char16_t c = address.GetAt(i);
            if (c == u'%' && !zone && i > 0) {
                zone = true;
                continue;
            }
            const bool zoneChar = zone && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isHex(c));
            if (!(isHex(c) || c == u':' || c == u'.' || zoneChar))
                return false;
        }
        return true;
    }
    // A host name: letters, digits, '-' and '.', not starting with either sign.
    if (address.GetAt(0) == u'-' || address.GetAt(0) == u'.')
        return false;
    for (int i = 0; i < address.GetLength(); ++i) {
        const char16_t c = address.GetAt(i);
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
              c == u'.'))
            return false;
    }
    return true;
}
