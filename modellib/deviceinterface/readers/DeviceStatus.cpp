#include "modellib/deviceinterface/readers/DeviceStatus.h"

#include <new>

#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

enum : int {
    kDeviceConnection = 421,
    kAlertStatusCol = 879,
    kAlertSeverity = 883,
    kAlertText = 882,
    kAlertUri = 884,
    kColorantHousingCol = 887,
    kColorant = 889,
    kColorantLevel = 891,
    kInputTraysCol = 192,
    kTrayName = 710,
    kMediaType = 175,
    kMediaCol = 210,
    kEffectiveCol = 477,
    kTrayLevel = 195,
    kMediaSizeOption = 168,
    kTrayStatus = 196,
    kMediaColor = 174,
    kMediaWeight = 179,
    kJobStorageActual = 267,
    kInstallableOptionsActualCol = 926,
    kSavedJobDiskAvail = 274,
    kPrinterLocation = 907,
};
constexpr int32_t kConnected = 8202, kDisconnected = 8203, kInstalled = 8311;
constexpr int32_t kCyan = 9966, kMagenta = 9968, kYellow = 9975, kBlack = 9960;

FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(f)));
    return path;
}

ValueId V(int32_t value) { return ValueId(static_cast<tagValueEnum>(value)); }

// The mass set of one model write; it ends also when a write throws.
class MassSetScope {
public:
    explicit MassSetScope(FeatureServices& services) : m_services(services) { m_services.BeginMassSet(); }
    ~MassSetScope()
    {
        if (!m_ended)
            m_services.EndMassSet();
    }
    void End()
    {
        m_ended = true;
        m_services.EndMassSet();
    }

private:
    FeatureServices& m_services;
    bool m_ended = false;
};

}  // namespace

DeviceStatus::DeviceStatus(uint64_t flags)
    : ThreadedBidi(EVENT_UPDATE_DATA_MODEL_WITH_STATUS, DATA_MODEL_CONNECTED, CKString(u"KDeviceStatus"), 1, 600),
      m_flags(flags)
{
}

DeviceStatus::~DeviceStatus() = default;

void DeviceStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) { m_integrator = &integrator; }

void DeviceStatus::UpdateCurrentSettings(FeatureServices&) {}

bool DeviceStatus::ProceedWithBidi()
{
    // The first query always runs on the control thread.
    ClearStale();
    return true;
}

bool DeviceStatus::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this]() -> uint32_t {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_THREAD_DEVICE_STATUS_UPDATE, __FILE__,
                                                                   u"RunUpdate", __LINE__, false, CKString()));
        try {
            if (!ApplyThreadToken(u"RunUpdate")) {
                m_lastUpdateSucceeded = false;
                return 1;
            }
            m_lastUpdateSucceeded = Update();
            return 0;
        } catch (const std::bad_alloc& e) {
            ReportDownloadException(&e, u"RunUpdate");
        } catch (const std::exception& e) {
            ReportDownloadException(&e, u"RunUpdate");
        } catch (...) {
            ReportDownloadException(nullptr, u"RunUpdate");
        }
        m_lastUpdateSucceeded = false;
        return 1;
    });
}

_TrayState* DeviceStatus::GetTrayById(int32_t tray)
{
    for (_TrayState& t : m_trays)
        if (t.tray == tray)
            return &t;
    return nullptr;
}

std::vector<_AlertInfo> DeviceStatus::GetAlerts()
{
    OwnedCriticalResource hold(GetLock());
    return m_alerts;
}

std::vector<_TrayState> DeviceStatus::GetTrays()
{
    OwnedCriticalResource hold(GetLock());
    return m_trays;
}

void DeviceStatus::GetTonerLevels(int32_t& black, int32_t& cyan, int32_t& magenta, int32_t& yellow)
{
    OwnedCriticalResource hold(GetLock());
    black = m_black, cyan = m_cyan, magenta = m_magenta, yellow = m_yellow;
}

int32_t DeviceStatus::GetSavedJobDiskState()
{
    OwnedCriticalResource hold(GetLock());
    return m_savedJobDiskState;
}

int32_t DeviceStatus::GetDeviceFamily()
{
    OwnedCriticalResource hold(GetLock());
    return m_deviceFamily;
}

CKString DeviceStatus::GetPrinterLocation()
{
    OwnedCriticalResource hold(GetLock());
    return m_printerLocation;
}

bool DeviceStatus::GetLDAPRecord(LDAPServerRecord& record)
{
    OwnedCriticalResource hold(GetLock());
    if (!m_ldapPresent)
        return false;
    record = m_ldap;
    return true;
}

// ---------------------------------------------------------------------------
// Writing the model (the owning thread).
// ---------------------------------------------------------------------------
bool DeviceStatus::UpdateDataModelWithBidiInfo()
{
    FeatureServices* services = GetFeatureServices();
    if (!services)
        return true;
    OwnedCriticalResource hold(GetLock());
    // 1.
    if (!m_lastUpdateSucceeded.load()) {
        services->GetOptionFeature(Path({kDeviceConnection})).SetValue(V(kDisconnected), true, false);
        m_updatePending = true;
        return true;
    }
    // 2.
    if (!m_updatePending)
        return true;
    // 3.
    const ProductFacts facts = ReadProductFacts();
    if (!facts.kbdsSupport.IsBlank() && !m_deviceDocument.empty() && m_integrator) {
        // The import replaces the current settings the document carries:
        // the connection is written after it, so that it stays.
        m_integrator->ImportKsdfDocument(m_deviceDocument, {}, V(kUnspecified),
                                         AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
        services->GetOptionFeature(Path({kDeviceConnection})).SetValue(V(kConnected), true, false);
        m_updatePending = false;
        return true;
    }
    // 4.
    WriteCollectedState(facts);
    return true;
}

void DeviceStatus::WriteCollectedState(const ProductFacts&)
{
    FeatureServices& services = *GetFeatureServices();
    std::unique_ptr<TransactionRef> transaction = services.GetOpenTransactionRef();
    MassSetScope massSet(services);

    services.GetOptionFeature(Path({kDeviceConnection})).SetValue(V(kConnected), true, false);

    // Alerts, replaced as a whole.
    const ListOfValuesRef alerts = services.GetListOfValues(Path({kAlertStatusCol}));
    alerts.DeleteAllItems();
    for (const _AlertInfo& alert : m_alerts) {
        const ListOfFeaturesRef item = alerts.CreateListOfFeatures();
        item.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(kAlertSeverity)))
            .SetValue(V(alert.severity), true, false);
        item.GetStringFeature(FeatureId(static_cast<tagFeatureEnum>(kAlertText))).SetValue(alert.text);
        item.GetStringFeature(FeatureId(static_cast<tagFeatureEnum>(kAlertUri))).SetValue(alert.uri);
    }

    // Toners: every item of a known colorant takes its level; colours the
    // list lacks are added.
    const struct {
        int32_t colorant;
        int32_t level;
    } toners[] = {{kCyan, m_cyan}, {kMagenta, m_magenta}, {kYellow, m_yellow}, {kBlack, m_black}};
    const ListOfValuesRef housings = services.GetListOfValues(Path({kColorantHousingCol}));
    bool present[4] = {false, false, false, false};
    const unsigned count = housings.GetNumItems();
    for (unsigned i = 0; i < count; ++i) {
        const ListOfFeaturesRef item = housings.GetListOfFeatures(i);
        const int32_t colorant =
            item.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(kColorant))).GetValue().GetValueEnum();
        for (size_t t = 0; t < 4; ++t) {
            if (toners[t].colorant != colorant)
                continue;
            present[t] = true;
            if (toners[t].level != -1)
                item.GetIntegerFeature(FeatureId(static_cast<tagFeatureEnum>(kColorantLevel))).SetValue(toners[t].level);
        }
    }
    for (size_t t = 0; t < 4; ++t) {
        if (present[t] || toners[t].level == -1)
            continue;
        const ListOfFeaturesRef item = housings.CreateListOfFeatures();
        item.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(kColorant))).SetValue(V(toners[t].colorant), true,
                                                                                         false);
        item.GetIntegerFeature(FeatureId(static_cast<tagFeatureEnum>(kColorantLevel))).SetValue(toners[t].level);
    }

    WriteTrays(services);

    // Saved jobs.
    if (services.IsFeatureSupported(Path({kInstallableOptionsActualCol, kJobStorageActual}), true) &&
        m_savedJobDiskState != kUnspecified)
        services.GetOptionFeature(Path({kInstallableOptionsActualCol, kJobStorageActual}))
            .SetValue(V(kInstalled), true, false);
    if (services.IsFeatureSupported(Path({kSavedJobDiskAvail}), true))
        services.GetOptionFeature(Path({kSavedJobDiskAvail})).SetValue(V(m_savedJobDiskState), true, false);

    services.GetStringFeature(Path({kPrinterLocation})).SetValue(m_printerLocation);

    massSet.End();
    if (transaction)
        transaction->Close(true);
    services.ProcessEvent(EventNotification(EventId(EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE)));
    m_updatePending = false;
}

void DeviceStatus::WriteTrays(FeatureServices& services)
{
    const ListOfValuesRef list = services.GetListOfValues(Path({kInputTraysCol}));
    const FeatureId trayName(static_cast<tagFeatureEnum>(kTrayName));
    if (list.GetNumItems() == 0) {
        for (const _TrayState& tray : m_trays)
            list.CreateListOfFeatures().GetOptionFeature(trayName).SetValue(V(tray.tray), true, false);
    } else if (!m_trays.empty() && m_trays.size() != list.GetNumItems()) {
        std::vector<unsigned> gone;
        for (unsigned i = 0; i < list.GetNumItems(); ++i)
            if (!GetTrayById(list.GetListOfFeatures(i).GetOptionFeature(trayName).GetValue().GetValueEnum()))
                gone.push_back(i);
        if (!gone.empty())
            list.DeleteSpecificItems(gone);
    }
    const unsigned count = list.GetNumItems();
    for (unsigned i = 0; i < count; ++i) {
        const ListOfFeaturesRef item = list.GetListOfFeatures(i);
        const _TrayState* tray = GetTrayById(item.GetOptionFeature(trayName).GetValue().GetValueEnum());
        if (!tray)
            continue;
        // Media type: the model's value when it has one for the tray,
        // otherwise the device's name (a new value when the model lacks it).
        const OptionFeatureRef mediaType = item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType}));
        const std::unique_ptr<OptionCapability> caps = mediaType.GetOptionCapabilities();
        const bool supported = tray->mediaType != kUnspecified && caps && caps->ValueIsSupported(V(tray->mediaType));
        if (supported || tray->mediaTypeName.IsEmpty()) {
            if (tray->mediaType != kUnspecified)
                mediaType.SetValue(V(tray->mediaType), true, false);
            else if (!caps || !caps->IsRequired())
                mediaType.SetIsSpecified(false, false);
        } else {
            mediaType.SetValue(tray->mediaTypeName, true);
        }
        item.GetIntegerFeature(FeatureId(static_cast<tagFeatureEnum>(kTrayLevel))).SetValue(tray->level);
        // Loaded size.
        const OptionFeatureRef size = item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaSizeOption}));
        if (tray->mediaSize == kUnspecified) {
            size.SetValue(V(kUnspecified), true, false);
        } else {
            Dimension width, length;
            if (tray->dimensionUnit == 0) {
                width = Dimension(tray->width, Dimension::UNITS_1000THS_OF_MMS);
                length = Dimension(tray->length, Dimension::UNITS_1000THS_OF_MMS);
            } else if (tray->dimensionUnit == 1) {
                width = Dimension(tray->width, Dimension::UNITS_10000THS_OF_INCHES);
                length = Dimension(tray->length, Dimension::UNITS_10000THS_OF_INCHES);
            }
            if (MediaHandler* media = services.GetMediaHandlerRef())
                size.SetValue(media->GetBestMatchPageSize(width, length, V(tray->mediaType), false, nullptr).GetValueId(),
                              true, false);
        }
        item.GetOptionFeature(FeatureId(static_cast<tagFeatureEnum>(kTrayStatus))).SetValue(V(tray->status), true, false);
        if (tray->mediaColor != 0)
            item.GetOptionFeature(Path({kMediaCol, kMediaColor})).SetValue(V(tray->mediaColor), true, false);
        if (tray->mediaWeight != 0)
            item.GetIntegerFeature(Path({kMediaCol, kMediaWeight})).SetValue(tray->mediaWeight);
    }
}
