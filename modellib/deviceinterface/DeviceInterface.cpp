#include "modellib/deviceinterface/DeviceInterface.h"

#include <mutex>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/ElapsedTime.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;

namespace {

std::mutex g_traceLock;
DeviceInterface::RuleBuilderTrace g_trace;

}  // namespace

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
    (void)writeCommunity;
    (void)unusedFlag;
    m_sName = printerName;
    m_sPort = port;
    if (m_hPrinter != nullptr)
        m_ullDriverCapabilityFlags =
            PrintDriver().GetDriverCapability(static_cast<PrinterHandle>(m_hPrinter), kDriverCapabilityPdlMask);
}

DeviceInterface::~DeviceInterface() = default;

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
    (void)jobIntervalMs;
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);
    const int previous = m_iStatusRefreshIntervalMs;
    m_iStatusRefreshIntervalMs = statusIntervalMs;
    return previous;
}

bool DeviceInterface::DoesPrinterTrackJobs()
{
    return false;
}

int DeviceInterface::DeleteActivePrintJob(int jobId)
{
    (void)jobId;
    return -1;
}

void DeviceInterface::UpdateDataModelWithAutoConfigInfo() {}

void DeviceInterface::ForcedRefreshDeviceStatus() {}

bool DeviceInterface::IsColorDevice(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    bool color = false;
    integratorInterfaces.GetDefaultSettings()
        .GetBooleanFeature(FeatureIdWithContext{FeatureId(FEATURE_COLOR_SUPPORTED)})
        .GetDefaultValue(color);
    return color;
}

void DeviceInterface::UpdateLANFaxRegistryInfo() {}

void DeviceInterface::ProcessNotification(const INotification& notification, unsigned priority)
{
    (void)notification;
    (void)priority;
}

void DeviceInterface::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources)
{
    (void)dataSources;
}

void DeviceInterface::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces)
{
    m_pObserverInterfaces = &observerInterfaces;
}

void DeviceInterface::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    (void)observerInterfaces;
}

void DeviceInterface::UpdateCurrentSettings(FeatureServices& featureServices)
{
    m_pFeatureServices = &featureServices;
}

void DeviceInterface::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    (void)observerInterfaces;
}

// ---------------------------------------------------------------------------
// Integration
// ---------------------------------------------------------------------------

void DeviceInterface::SetRuleBuilderTraceForTesting(RuleBuilderTrace trace)
{
    std::lock_guard<std::mutex> hold(g_traceLock);
    g_trace = std::move(trace);
}

void DeviceInterface::TraceRuleBuilder(const char* builderName)
{
    std::lock_guard<std::mutex> hold(g_traceLock);
    if (g_trace)
        g_trace(builderName);
}

void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    m_pIntegratorInterfaces = &integratorInterfaces;
    m_pCapabilitiesIntegrator = &integratorInterfaces.GetCapabilitiesIntegrator();
    OwnedCriticalResource hold(m_oLock, __FILE__, __LINE__);

    int32_t family = ProductData::kValueUnspecified;
    CKString productId;
    if (m_pProductData != nullptr) {
        family = m_pProductData->GetControllerFamily(true);
        productId = m_pProductData->GetPrinterProductUniqueId();
    }

    TraceRuleBuilder("AddCommonConstraints1");
    AddCommonConstraints1(integratorInterfaces.GetConstraintsIntegrator());
    TraceRuleBuilder("AddCommonConstraints2");
    AddCommonConstraints2(integratorInterfaces.GetConstraintsIntegrator());
    TraceRuleBuilder("AddCommonConstraints3");
    AddCommonConstraints3(integratorInterfaces.GetConstraintsIntegrator());
    TraceRuleBuilder("AddCommonKCPTConstraints");
    AddCommonKCPTConstraints(integratorInterfaces.GetConstraintsIntegrator());
    IntegrateSourceDataCommon(integratorInterfaces);

    switch (family) {
    case ProductData::kValueZandrel:
        IntegrateSourceDataTuvrel(integratorInterfaces);
        break;
    case ProductData::kValueWintrell:
        IntegrateSourceDataWintrell(integratorInterfaces);
        break;
    case ProductData::kValueLumtar:
        IntegrateSourceDataProduction(integratorInterfaces);
        break;
    case ProductData::kValueVonta:
        IntegrateSourceDataVontaController(integratorInterfaces);
        break;
    case ProductData::kValueHalvorine:
        IntegrateSourceDataHalvorine(integratorInterfaces);
        break;
    default:
        break;
    }
    if (productId == u"UNIV")
        IntegrateSourceDataUniversal(integratorInterfaces);
}

void DeviceInterface::IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    (void)integratorInterfaces;
}

void DeviceInterface::IntegrateSourceDataTuvrel(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddTuvrelConstraints");
    AddTuvrelConstraints(integratorInterfaces);
    TraceRuleBuilder("AddNewColorUIConstraints");
    AddNewColorUIConstraints(integratorInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataWintrell(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddWintrellConstraints");
    AddWintrellConstraints(integratorInterfaces, integratorInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataProduction(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddProductionConstraints1");
    AddProductionConstraints1(integratorInterfaces.GetConstraintsIntegrator());
    TraceRuleBuilder("AddProductionConstraints2");
    AddProductionConstraints2(integratorInterfaces.GetConstraintsIntegrator());
    TraceRuleBuilder("AddProductionConstraints3");
    AddProductionConstraints3(integratorInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataVontaController(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddVontaControllerConstraints1");
    AddVontaControllerConstraints1(integratorInterfaces);
    TraceRuleBuilder("AddVontaControllerConstraints2");
    AddVontaControllerConstraints2(integratorInterfaces);
    TraceRuleBuilder("AddVontaControllerConstraints3");
    AddVontaControllerConstraints3(integratorInterfaces);
    TraceRuleBuilder("AddVontaControllerConstraints4");
    AddVontaControllerConstraints4(integratorInterfaces);
}

void DeviceInterface::IntegrateSourceDataHalvorine(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddHalvorineConstraints");
    AddHalvorineConstraints(integratorInterfaces, integratorInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    TraceRuleBuilder("AddUniversalConstraints");
    AddUniversalConstraints(integratorInterfaces.GetConstraintsIntegrator());
}
